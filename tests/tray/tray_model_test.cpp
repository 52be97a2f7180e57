// The tray's pure parts: shortened titles, timer texts, the menu shapes and the state decision.
#include <gtest/gtest.h>

#include "platform/fake/fake_probes.h"
#include "trackers/tracker_control.h"
#include "tray/tracking_state.h"
#include "tray/tray_labels.h"
#include "tray/tray_menu_model.h"

namespace {

using tray::Menu;
using tray::ScopedTasks;
using tray::TrayScope;

// "id:label:enabled" per item, "-" for separators, children in brackets.
std::string shape(const Menu& menu) {
  std::string out;
  for (const auto& item : menu) {
    if (!out.empty()) out += " | ";
    if (item.is_separator()) {
      out += "-";
      continue;
    }
    out += item.id + ":" + item.label + (item.enabled ? "" : ":off");
    if (!item.children.empty()) out += " [" + shape(item.children) + "]";
  }
  return out;
}

TrayScope task_scope(std::uint64_t epoch, std::optional<trackers::ActivityTimer> timer = std::nullopt) {
  return TrayScope{.timer = std::move(timer), .epoch = epoch, .task_mode = true};
}

TEST(TrayLabels, ShortenCountsCharactersNotBytes) {
  const std::string ascii38(38, 'a');
  const std::string ascii39(39, 'a');
  const std::string ascii37_ellipsis = std::string(37, 'a').append("…");
  EXPECT_EQ(tray::shorten(ascii38), ascii38);
  EXPECT_EQ(tray::shorten(ascii39), ascii37_ellipsis);
  std::string cyrillic38;
  for (int i = 0; i < 38; ++i) cyrillic38 += "ж";
  EXPECT_EQ(tray::shorten(cyrillic38), cyrillic38);
  std::string cyrillic37;
  for (int i = 0; i < 37; ++i) cyrillic37 += "ж";
  EXPECT_EQ(tray::shorten(cyrillic38 + "😀"), cyrillic37 + "…");
  EXPECT_EQ(tray::shorten(""), "");
}

TEST(TrayLabels, TimerTextFromElapsedTime) {
  constexpr std::int64_t kNow = 1'700'000'000'000;
  const struct {
    std::int64_t started_at_ms;
    const char* text;
  } cases[] = {
      {kNow - (3 * 3600 + 2 * 60 + 5) * 1000LL - 999, "03:02:05"},
      {kNow - 100 * 3600 * 1000LL, "100:00:00"},
      {kNow + 5000, "00:00:00"},  // a start in the future
      {kNow, "00:00:00"},
      {INT64_MIN, "2562047788015:12:55"},  // saturates instead of wrapping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tray::timer_text(tray::elapsed_ms(kNow, c.started_at_ms)), c.text) << c.started_at_ms;
  }
}

TEST(TrayLabels, TimerTitleOnlyForTheRunningTimerOfTheSameEpoch) {
  auto scope = task_scope(4, trackers::ActivityTimer{"t1", 4, 1000});
  ScopedTasks handed{{}, tray::TrayTimer{"t1", "Write report", 1000}, 4};
  EXPECT_EQ(tray::timer_title(scope, handed), "Write report");

  auto other_task = handed;
  other_task.timer->task_id = "t2";
  auto other_start = handed;
  other_start.timer->started_at_ms = 1001;
  auto other_epoch = handed;
  other_epoch.epoch = 3;
  for (const auto& tasks : {other_task, other_start, other_epoch})
    EXPECT_FALSE(tray::timer_title(scope, tasks));
  EXPECT_FALSE(tray::timer_title(scope, std::nullopt));
  EXPECT_FALSE(tray::timer_title(task_scope(4), handed));
}

TEST(TrayLabels, TooltipWithAndWithoutTimer) {
  EXPECT_EQ(tray::tooltip_text("tracking", std::nullopt, std::nullopt), "VemtoTracking — tracking");
  EXPECT_EQ(tray::tooltip_text("tracking", "00:01:02", std::nullopt), "VemtoTracking — 00:01:02 — tracking");
  EXPECT_EQ(tray::tooltip_text("tracking", "00:01:02", std::string(40, 'x')),
            "VemtoTracking — 00:01:02 · " + std::string(37, 'x') + "… — tracking");
}

TEST(TrayMenuModel, PauseSwitchOutsideTaskTimerModeInTheUsersLanguage) {
  TrayScope personal{.epoch = 2};
  EXPECT_EQ(shape(tray::build_menu(personal, std::nullopt, "en", "1.7.22")),
            "open:Open main UI | - | start:Start:off | stop:Stop | - | version:Version 1.7.22:off | "
            "quit:Quit VemtoTracking");
  EXPECT_EQ(
      shape(tray::build_menu(personal, std::nullopt, "fr", "1.7.22")),
      "open:Ouvrir l'interface | - | start:Démarrer:off | stop:Arrêter | - | version:Version 1.7.22:off | "
      "quit:Quitter VemtoTracking");
  // A task list never shows outside task-timer mode.
  ScopedTasks tasks{{{"t1", "Task", ""}}, std::nullopt, 2};
  EXPECT_EQ(tray::build_menu(personal, tasks, "en", "1"),
            tray::build_menu(personal, std::nullopt, "en", "1"));
}

TEST(TrayMenuModel, TaskSubmenuHoldsTheFirstTenTasks) {
  ScopedTasks tasks{.epoch = 7};
  for (int i = 1; i <= 11; ++i)
    tasks.tasks.push_back({"t" + std::to_string(i), "Task " + std::to_string(i), ""});
  tasks.tasks[0].project = "A very long project name that is never shortened at all";
  tasks.tasks[1].title = std::string(39, 'y');

  auto menu = tray::build_menu(task_scope(7), tasks, "ja", "1.7.22");
  ASSERT_EQ(menu.size(), 6u);
  const auto& submenu = menu[2];
  EXPECT_EQ(submenu.id, "");
  EXPECT_EQ(submenu.label, "タスクを開始");
  ASSERT_EQ(submenu.children.size(), 10u);
  EXPECT_EQ(submenu.children[0].id, "timer:start:7:t1");
  EXPECT_EQ(submenu.children[0].label, "A very long project name that is never shortened at all · Task 1");
  EXPECT_EQ(submenu.children[1].label, std::string(37, 'y') + "…");
  EXPECT_EQ(submenu.children[9].id, "timer:start:7:t10");
  EXPECT_TRUE(menu[3].is_separator());
  EXPECT_EQ(menu[5].id, "quit");
  EXPECT_TRUE(menu[5].enabled);
}

TEST(TrayMenuModel, TaskBlockEmptyForAnotherEpochOrNoTasks) {
  const std::string bare = "open:Open main UI | - | version:Version 1:off | quit:Quit VemtoTracking";
  ScopedTasks old_epoch{{{"t1", "Task", "P"}}, std::nullopt, 6};
  EXPECT_EQ(shape(tray::build_menu(task_scope(7), old_epoch, "en", "1")), bare);
  EXPECT_EQ(shape(tray::build_menu(task_scope(7), ScopedTasks{.epoch = 7}, "en", "1")), bare);
  EXPECT_EQ(shape(tray::build_menu(task_scope(7), std::nullopt, "en", "1")), bare);
}

TEST(TrayMenuModel, RunningTimerGivesOneStopItemAndNoQuit) {
  auto scope = task_scope(7, trackers::ActivityTimer{"t:9", 7, 5000});
  ScopedTasks matching{{{"t1", "Other", ""}}, tray::TrayTimer{"t:9", std::string(50, 'z'), 5000}, 7};
  EXPECT_EQ(shape(tray::build_menu(scope, matching, "en", "1")),
            "open:Open main UI | - | timer:stop:7:t:9:Stop timer · " + std::string(37, 'z') +
                "… | - | version:Version 1:off | quit:Quit VemtoTracking:off");
  auto stale = matching;
  stale.timer->started_at_ms = 4000;
  EXPECT_EQ(tray::build_menu(scope, stale, "en", "1")[2].label, "Stop timer");
  EXPECT_EQ(tray::build_menu(scope, std::nullopt, "ru", "1")[2].label, "Остановить таймер");
}

TEST(TrackingStateDecision, ModesPauseAndIdleThreshold) {
  util::FakeClock clock;
  trackers::KeyCountGate gate{clock};
  trackers::TrackerControl control{{.clock = &clock, .key_gate = &gate}};
  platform::FakeProbes probes;
  using tray::TrackingState;
  TrayScope personal{.epoch = 1};
  auto running = task_scope(1, trackers::ActivityTimer{"t", 1, 0});

  EXPECT_EQ(tray::decide_state(personal, &control, &probes), TrackingState::paused);  // paused at start
  EXPECT_EQ(tray::decide_state(task_scope(1), &control, &probes), TrackingState::stopped);
  EXPECT_EQ(tray::decide_state(running, &control, &probes), TrackingState::tracking);  // pause not consulted

  control.paused = false;
  const struct {
    std::optional<double> idle;
    TrackingState expected;
  } cases[] = {
      {59.9, TrackingState::tracking}, {60.0, TrackingState::idle}, {std::nullopt, TrackingState::tracking}};
  for (const auto& c : cases) {
    probes.set_idle_seconds(c.idle);
    EXPECT_EQ(tray::decide_state(personal, &control, &probes), c.expected);
    EXPECT_EQ(tray::decide_state(running, &control, &probes), c.expected);
  }
  probes.set_idle_seconds(500);
  EXPECT_EQ(tray::decide_state(task_scope(1), &control, &probes),
            TrackingState::stopped);  // even while typing
  control.idle_threshold_s = 600;
  EXPECT_EQ(tray::decide_state(personal, &control, &probes), TrackingState::tracking);
  EXPECT_EQ(tray::decide_state(personal, nullptr, &probes), TrackingState::idle);  // 60 s without control
}

TEST(TrackingStateDecision, TakesTheRecordersReadingOfThisSecond) {
  util::FakeClock clock;
  trackers::KeyCountGate gate{clock};
  trackers::TrackerControl control{{.clock = &clock, .key_gate = &gate}};
  control.paused = false;
  platform::FakeProbes probes;
  probes.set_idle_seconds(0.0);
  using tray::TrackingState;
  TrayScope personal{.epoch = 1};

  control.latest_idle.record(61.0, clock.now_monotonic());
  EXPECT_EQ(tray::decide_state(personal, &control, &probes), TrackingState::idle);
  clock.advance(trackers::LatestIdle::kFreshFor + std::chrono::milliseconds(1));
  EXPECT_EQ(tray::decide_state(personal, &control, &probes), TrackingState::tracking);  // asks the desktop
  control.latest_idle.record(61.0, clock.now_monotonic());
  control.paused = true;
  EXPECT_EQ(tray::decide_state(personal, &control, &probes), TrackingState::paused);
}

TEST(TrackingStateDecision, TooltipKeysAndIcons) {
  using tray::TrackingState;
  using tray::TrayIcon;
  EXPECT_EQ(tray::tooltip_key(TrackingState::idle, true), "tip_task_idle");
  EXPECT_EQ(tray::tooltip_key(TrackingState::idle, false), "tip_idle");
  EXPECT_EQ(tray::tooltip_key(TrackingState::stopped, true), "tip_stopped");
  EXPECT_EQ(tray::icon_for(TrackingState::stopped), TrayIcon::paused);
  EXPECT_EQ(tray::icon_for(TrackingState::paused), TrayIcon::paused);
  EXPECT_EQ(tray::icon_for(TrackingState::idle), TrayIcon::idle);
}

}  // namespace
