// The tray as a whole: renders and the events they send, the pause switch and the set-up flag,
// the running timer's texts, menu rebuilds pushed to a backend only when something changed, and
// clicks.
#include "tray/tray_menu.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "auth/auth_state.h"
#include "platform/fake/fake_probes.h"
#include "platform/window_model.h"
#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "trackers/tracker_control.h"
#include "util/event_sink.h"
#include "util/task_loop.h"

namespace {

using trackers::KeyCountGate;
using tray::TrackingState;

constexpr std::int64_t kMenuNow = 1'700'000'000;
constexpr const char* kBackend = "https://api.example.test";

struct RecordedEvents final : util::EventSink {
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override {
    events.emplace_back(std::string(name), payload);
  }
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
};

// Keeps posted renders; the tests render by hand, or run what was posted.
struct PostCounter final : util::TaskLoop {
  void post(std::function<void()> task) override {
    ++posts;
    tasks.push_back(std::move(task));
  }
  void quit(int) override {}
  int run() override {
    for (auto task : std::exchange(tasks, {})) task();
    return 0;
  }
  int posts = 0;
  std::vector<std::function<void()>> tasks;
};

// Our own status icon as the desktop would draw it: what it was shown, and a person's clicks.
struct RecordingStatusIcon final : platform::StatusIcon {
  void show(platform::StatusView view) override { shown.push_back(std::move(view)); }
  void on_activated(std::function<void(const std::string&)> handler) override {
    activated = std::move(handler);
  }
  void on_shown(std::function<void(bool)>) override {}

  std::vector<platform::StatusView> shown;
  std::function<void(const std::string&)> activated;
};

struct RecordingBackend final : tray::TrayBackend {
  void set_icon(tray::TrayIcon icon) override { calls.push_back("icon " + std::string(tray::to_text(icon))); }
  void set_tooltip(const std::string& tooltip) override { calls.push_back("tooltip " + tooltip); }
  void set_title(const std::string& title) override { calls.push_back("title " + title); }
  util::Status set_menu(const tray::Menu& menu) override {
    calls.push_back("menu " + menu[2].id);
    if (fail_menu) return util::err("no menu");
    return {};
  }
  void set_enabled(std::string_view id, bool enabled) override {
    calls.push_back("enable " + std::string(id) + (enabled ? " on" : " off"));
  }
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  bool fail_menu = false;
};

class TrayMenuTest : public ::testing::Test {
 protected:
  TrayMenuTest() {
    probes_->set_idle_seconds(1.0);
    make_tray();
  }

  void make_tray() {
    tray_ = std::make_unique<tray::TrayMenu>(tray::TrayDeps{.auth = auth_,
                                                            .control = control_,
                                                            .settings = settings_,
                                                            .probes = probes_,
                                                            .events = &events_,
                                                            .loop = &loop_,
                                                            .window = &window_,
                                                            .clock = &clock_,
                                                            .quit = [this] { ++quits_; },
                                                            .version = "1.7.22"});
  }

  // Signs in to a workspace of `kind`; returns the new epoch.
  std::uint64_t sign_in(const std::string& kind) {
    auth::Session session{.access_token = "a",
                          .refresh_token = "r",
                          .view = {.business_id = "b1",
                                   .user_id = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b",
                                   .workspaces = {{"b1", "Acme", kind, "member"}}},
                          .backend_url = kBackend};
    EXPECT_TRUE(auth_->store(auth_->epoch(), session));
    return auth_->epoch();
  }
  void start_timer(std::uint64_t epoch, std::int64_t started_at_ms, std::string task = "t1") {
    control_->timer.lock()->replace(trackers::ActivityTimer{std::move(task), epoch, started_at_ms}, kMenuNow);
  }
  std::vector<std::string> event_texts(std::string_view name) {
    std::vector<std::string> out;
    for (const auto& [event, payload] : events_.events) {
      if (event == name) out.push_back(payload.dump());
    }
    return out;
  }
  bool enabled(std::string_view id) {
    auto menu = tray_->view().menu;
    return tray::find_item(menu, id)->enabled;
  }

  support::TempDir dir_;
  util::FakeClock clock_{kMenuNow * 1000};
  KeyCountGate gate_{clock_};
  std::shared_ptr<auth::AuthState> auth_ =
      auth::AuthState::load(dir_.path() / "session.json", false, kBackend,
                            {.clock = &clock_,
                             .hosted_backend = [] { return false; },
                             .on_identity_change = gate_.identity_listener()});
  std::shared_ptr<trackers::TrackerControl> control_ = std::make_shared<trackers::TrackerControl>(
      trackers::TrackerControlOptions{.clock = &clock_, .key_gate = &gate_});
  std::shared_ptr<settings::SettingsState> settings_ =
      std::make_shared<settings::SettingsState>(dir_.path() / "settings.json", settings::Settings{});
  std::shared_ptr<platform::FakeProbes> probes_ = std::make_shared<platform::FakeProbes>();
  RecordedEvents events_;
  PostCounter loop_;
  platform::WindowModel window_;
  int quits_ = 0;
  std::unique_ptr<tray::TrayMenu> tray_;
};

TEST_F(TrayMenuTest, FirstRenderReportsTheStateOnceAndLaterOnlyChanges) {
  EXPECT_EQ(loop_.posts, 1);  // the first render is posted at build
  EXPECT_EQ(tray_->view().icon, tray::TrayIcon::paused);
  EXPECT_EQ(tray_->view().tooltip, "");  // set by the first render only
  tray_->render();
  tray_->render();
  EXPECT_EQ(event_texts("tracking-state"), std::vector<std::string>{"\"paused\""});
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — paused");

  tray_->set_in_setup(false);
  tray_->render();
  probes_->set_idle_seconds(60.0);
  tray_->render();
  tray_->render();
  EXPECT_EQ(event_texts("tracking-state"),
            (std::vector<std::string>{"\"paused\"", "\"tracking\"", "\"idle\""}));
  EXPECT_EQ(tray_->view().icon, tray::TrayIcon::idle);
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — idle (not counting)");
  EXPECT_EQ(tray_->tracking_state(), "idle");
}

// The label of the menu item `id`, empty when the menu has none.
std::string label_of(tray::TrayMenu& tray, std::string_view id) {
  auto menu = tray.view().menu;
  const auto* item = tray::find_item(menu, id);
  return item ? item->label : "";
}

// Recording that the store cannot take is held: the tooltip says why in the cause's words (the room
// to free only for a full disk), and a line above Quit says what a quit does with what is held,
// until the store opens.
TEST_F(TrayMenuTest, AStoreThatCannotBeOpenedHoldsRecordingAndSaysWhyAndWhatAQuitDoes) {
  struct Case {
    int code;
    int error_number;
    const char* tip;  // a regular expression
    bool runtime_folder;
  };
  for (auto c : {Case{SQLITE_FULL, 0, "recording held: the disk is full, free up [0-9.]+ MB", true},
                 Case{SQLITE_IOERR_WRITE, EDQUOT, "recording held: your disk quota is reached", true},
                 Case{SQLITE_IOERR_FSYNC, EIO, "recording held: the disk reports errors", false},
                 Case{SQLITE_CANTOPEN, EACCES, "recording held: local storage unavailable", true}}) {
    SCOPED_TRACE(c.tip);
    support::TempDir data;
    bool fail = true;
    auto personal = auth::AuthState::load(data.path() / "session.json", true, kBackend,
                                          {.clock = &clock_, .hosted_backend = [] { return false; }});
    storage::CaptureStoreOptions options{.clock = &clock_};
    options.open_db = [&](const std::filesystem::path& path) -> storage::DbResult<storage::Db::Handle> {
      if (fail) return storage::DbError::sqlite(c.code, std::nullopt, c.error_number);
      return storage::Db::open(path);
    };
    if (c.runtime_folder) options.held_rows_dir = data.path() / "runtime";
    auto captures = std::make_shared<storage::CaptureStore>(data.path(), personal, std::move(options));
    tray::TrayMenu tray(tray::TrayDeps{.auth = auth_,
                                       .control = control_,
                                       .probes = probes_,
                                       .captures = captures,
                                       .events = &events_,
                                       .clock = &clock_});
    tray.set_in_setup(false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(captures->try_current());
    testing::internal::GetCapturedStderr();
    tray.render();
    EXPECT_EQ(tray.tracking_state(), "stopped");
    EXPECT_THAT(tray.view().tooltip, testing::MatchesRegex(std::string("VemtoTracking — ") + c.tip));
    EXPECT_EQ(label_of(tray, "held"),
              c.runtime_folder ? "Quitting keeps held recording until the next start; logging out loses it"
                               : "Quitting now loses the held recording");

    fail = false;
    clock_.advance(std::chrono::minutes(5));
    ASSERT_TRUE(captures->try_current());
    tray.render();
    EXPECT_EQ(tray.tracking_state(), "tracking");
    EXPECT_EQ(label_of(tray, "held"), "");
  }
}

// A store that is open but whose disk is full holds what is recorded: the tooltip says so and how
// much room is needed, until the rows held are written.
TEST_F(TrayMenuTest, RowsHeldForAFullDiskAreToldWithTheRoomToFree) {
  support::SmallDisk disk("4m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  auto personal = auth::AuthState::load(disk.path() / "session.json", true, kBackend,
                                        {.clock = &clock_, .hosted_backend = [] { return false; }});
  auto captures = std::make_shared<storage::CaptureStore>(disk.path(), personal,
                                                          storage::CaptureStoreOptions{.clock = &clock_});
  tray::TrayMenu tray(tray::TrayDeps{.auth = auth_,
                                     .control = control_,
                                     .probes = probes_,
                                     .captures = captures,
                                     .events = &events_,
                                     .clock = &clock_});
  tray.set_in_setup(false);
  auto capture = captures->try_current();
  ASSERT_TRUE(capture && *capture);
  auto& keeper = *(**capture).keeper;
  disk.fill();
  testing::internal::CaptureStderr();
  const std::string title(2000, 't');
  for (std::int64_t ts = 1; ts < 3000 && keeper.held().rows == 0; ++ts)
    ASSERT_TRUE(
        keeper.record({storage::ActivitySample{.ts = ts, .app_name = "Editor", .window_title = title}}));
  ASSERT_GT(keeper.held().rows, 0u);
  tray.render();
  EXPECT_EQ(tray.tracking_state(), "stopped");
  EXPECT_THAT(
      tray.view().tooltip,
      testing::MatchesRegex("VemtoTracking — recording held: the disk is full, free up [0-9]+\\.[0-9] MB"));

  disk.make_room();
  ASSERT_TRUE(keeper.write_held());
  testing::internal::GetCapturedStderr();
  tray.render();
  EXPECT_EQ(tray.tracking_state(), "tracking");
}

TEST_F(TrayMenuTest, SetUpFlagAndPauseSwitchDriveThePauseAndTheItems) {
  tray_->render();
  EXPECT_FALSE(enabled("start"));  // paused, but still in set-up
  EXPECT_FALSE(enabled("stop"));

  tray_->set_in_setup(false);
  EXPECT_FALSE(control_->paused);
  EXPECT_EQ(control_->resume_floor, kMenuNow + 1);
  EXPECT_TRUE(gate_.gate() & KeyCountGate::kScopeBit);
  tray_->render();
  EXPECT_FALSE(enabled("start"));
  EXPECT_TRUE(enabled("stop"));

  clock_.advance(std::chrono::seconds(10));
  ASSERT_TRUE(tray_->set_paused(true));
  ASSERT_TRUE(tray_->set_paused(true));  // twice: nothing moves
  EXPECT_TRUE(control_->paused);
  EXPECT_FALSE(gate_.gate() & KeyCountGate::kScopeBit);
  EXPECT_EQ(control_->resume_floor, kMenuNow + 1);
  tray_->render();
  EXPECT_TRUE(enabled("start"));
  EXPECT_FALSE(enabled("stop"));
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — paused");

  tray_->click("start");
  EXPECT_FALSE(control_->paused);
  EXPECT_EQ(control_->resume_floor, kMenuNow + 11);
  tray_->click("stop");
  EXPECT_TRUE(control_->paused);

  tray_->set_in_setup(true);  // entering set-up keeps the pause and disables "start" again
  tray_->render();
  EXPECT_FALSE(enabled("start"));
}

TEST_F(TrayMenuTest, TaskTimerWorkspaceRefusesThePauseAndLeavesTheGate) {
  sign_in("team");
  auto refused = tray_->set_paused(false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Workspace capture follows the task timer");
  EXPECT_TRUE(control_->paused);

  gate_.set(KeyCountGate::kScopeBit, false);
  tray_->set_in_setup(false);
  EXPECT_FALSE(control_->paused);                        // the flag follows set-up in every mode...
  EXPECT_FALSE(gate_.gate() & KeyCountGate::kScopeBit);  // ...but the key gate is the timer's
  tray_->render();
  EXPECT_EQ(tray_->tracking_state(), "stopped");
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — timer stopped");
  EXPECT_EQ(tray_->view().icon, tray::TrayIcon::paused);
}

TEST_F(TrayMenuTest, RunningTimerShowsItsTimeAndTheHandedOverTitle) {
  auto epoch = sign_in("team");
  start_timer(epoch, kMenuNow * 1000 - (3 * 3600 + 2 * 60 + 5) * 1000LL);
  tray_->render();
  EXPECT_EQ(tray_->view().title, "03:02:05");
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — 03:02:05 — tracking");
  EXPECT_EQ(tray_->view().menu[2].label, "Stop timer");

  tray_->set_tasks({}, tray::TrayTimer{"t1", std::string(45, 'w'), kMenuNow * 1000 - 10'925'000}, epoch);
  clock_.advance(std::chrono::seconds(1));
  tray_->render();
  auto long_title = std::string(37, 'w') + "…";
  EXPECT_EQ(tray_->view().title, "03:02:06");
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — 03:02:06 · " + long_title + " — tracking");
  EXPECT_EQ(tray_->view().menu[2].label, "Stop timer · " + long_title);

  control_->timer.lock()->replace(std::nullopt, kMenuNow);
  tray_->render();
  EXPECT_EQ(tray_->view().title, "");
  EXPECT_EQ(tray_->view().tooltip, "VemtoTracking — timer stopped");
}

TEST_F(TrayMenuTest, BackendIsTouchedOnlyForChanges) {
  RecordingBackend backend;
  tray_->attach(&backend);
  EXPECT_EQ(backend.take(), (std::vector<std::string>{"icon paused", "tooltip ", "title ", "menu start"}));
  tray_->render();
  EXPECT_EQ(backend.take(), (std::vector<std::string>{"tooltip VemtoTracking — paused", "enable stop off"}));
  tray_->render();
  clock_.advance(std::chrono::seconds(5));
  tray_->render();
  EXPECT_TRUE(backend.take().empty());

  tray_->set_in_setup(false);
  tray_->render();
  EXPECT_EQ(backend.take(), (std::vector<std::string>{"icon tracking", "tooltip VemtoTracking — tracking",
                                                      "enable stop on"}));

  settings_->settings.lock()->locale = "fr";
  tray_->render();
  EXPECT_EQ(backend.take(), std::vector<std::string>{"tooltip VemtoTracking — suivi en cours"});
  EXPECT_EQ(tray_->view().menu[0].label, "Open main UI");  // labels wait for a rebuild
  tray_->relabel();
  tray_->render();
  EXPECT_EQ(backend.take(), std::vector<std::string>{"menu start"});
  EXPECT_EQ(tray_->view().menu[0].label, "Ouvrir l'interface");
  tray_->attach(nullptr);
}

TEST_F(TrayMenuTest, FailedMenuKeepsTheOldOneAndRetries) {
  RecordingBackend backend;
  tray_->attach(&backend);
  tray_->render();
  backend.take();
  auto epoch = sign_in("team");
  tray_->set_tasks({{"t1", "Task", ""}}, std::nullopt, epoch);
  backend.fail_menu = true;
  tray_->render();
  tray_->render();
  EXPECT_EQ(tray_->view().menu[2].id, "start");
  // The old menu's pause switch still follows the state.
  EXPECT_EQ(backend.take(), (std::vector<std::string>{"tooltip VemtoTracking — timer stopped", "menu ",
                                                      "enable stop on", "menu "}));
  backend.fail_menu = false;
  tray_->render();
  tray_->render();
  EXPECT_EQ(backend.take(), std::vector<std::string>{"menu "});
  EXPECT_EQ(tray_->view().menu[2].children.at(0).id, "timer:start:" + std::to_string(epoch) + ":t1");
  tray_->attach(nullptr);
}

TEST_F(TrayMenuTest, ScopeChangesRebuildTheMenu) {
  tray_->render();
  auto epoch = sign_in("team");
  tray_->render();
  EXPECT_EQ(tray_->view().menu[2].id, "version");  // no tasks yet
  start_timer(epoch, kMenuNow * 1000);
  tray_->render();
  EXPECT_EQ(tray_->view().menu[2].id, "timer:stop:" + std::to_string(epoch) + ":t1");
  EXPECT_FALSE(enabled("quit"));
}

TEST_F(TrayMenuTest, QuitIsRefusedWhileATimerRuns) {
  auto epoch = sign_in("team");
  start_timer(epoch, kMenuNow * 1000);
  tray_->click("quit");  // even from a stale, enabled item
  EXPECT_EQ(quits_, 0);
  control_->timer.lock()->replace(std::nullopt, kMenuNow);
  tray_->click("quit");
  EXPECT_EQ(quits_, 1);
}

TEST_F(TrayMenuTest, TaskItemsSendTrayTaskOnlyForTheCurrentState) {
  auto epoch = sign_in("team");
  auto e = std::to_string(epoch);
  const struct {
    std::string id;
    bool sent;
  } idle_cases[] = {
      {"timer:start:" + e + ":t:with:colons", true},
      {"timer:start:+" + e + ":t2", true},
      {"timer:start:" + std::to_string(epoch - 1) + ":t2", false},  // an earlier identity
      {"timer:stop:" + e + ":t2", false},                           // no timer runs
      {"timer:pause:" + e + ":t2", false},
      {"timer:start:" + e, false},
      {"timer:start:-" + e + ":t2", false},
      {"timer:start:99999999999999999999:t2", false},
      {"task:start:" + e + ":t2", false},
      {"version", false},
      {"", false},
  };
  for (const auto& c : idle_cases) {
    events_.events.clear();
    tray_->click(c.id);
    EXPECT_EQ(event_texts("tray-task").size(), c.sent ? 1u : 0u) << c.id;
  }
  events_.events.clear();
  tray_->click("timer:start:" + e + ":t:with:colons");
  EXPECT_EQ(event_texts("tray-task"),
            std::vector<std::string>{R"({"action":"start","task_id":"t:with:colons"})"});

  start_timer(epoch, kMenuNow * 1000, "t1");
  events_.events.clear();
  tray_->click("timer:start:" + e + ":t2");  // a timer already runs
  tray_->click("timer:stop:" + e + ":t2");   // not the running task
  tray_->click("timer:stop:" + e + ":t1");
  EXPECT_EQ(event_texts("tray-task"), std::vector<std::string>{R"({"action":"stop","task_id":"t1"})"});
}

TEST_F(TrayMenuTest, OpenShowsTheWindowAndPersonalModeIgnoresTaskItems) {
  tray_->click("open");
  EXPECT_TRUE(window_.visible());
  tray_->click("timer:start:0:t1");  // not in task-timer mode
  EXPECT_TRUE(event_texts("tray-task").empty());
}

// Where the desktop draws an icon of ours (GNOME's top bar), each render shows it the tray's view,
// the task submenu flattened, and its activations are the tray's clicks, run on the main loop.
TEST_F(TrayMenuTest, OurOwnStatusIconShowsTheViewAndItsActivationsAreClicks) {
  RecordingStatusIcon icon;
  probes_->set_status_icon(&icon);
  loop_.tasks.clear();  // the first tray's render
  make_tray();
  ASSERT_TRUE(icon.activated);
  auto epoch = sign_in("team");
  tray_->set_tasks({{"t1", "Write", "Acme"}}, std::nullopt, epoch);
  tray_->render();
  ASSERT_FALSE(icon.shown.empty());
  const auto& view = icon.shown.back();
  EXPECT_EQ(view.icon, "paused");
  EXPECT_EQ(view.tooltip, tray_->view().tooltip);
  EXPECT_EQ(view.title, "");
  const auto e = std::to_string(epoch);
  const std::vector<platform::StatusItem> items{{"open", "Open main UI", true, 0},
                                                {"-", "", true, 0},
                                                {"", "Start a task", true, 0},
                                                {"timer:start:" + e + ":t1", "Acme · Write", true, 1},
                                                {"-", "", true, 0},
                                                {"version", "Version 1.7.22", false, 0},
                                                {"quit", "Quit VemtoTracking", true, 0}};
  EXPECT_EQ(view.items, items);

  loop_.run();
  icon.activated("open");
  EXPECT_FALSE(window_.visible()) << "not on the icon's thread";
  icon.activated("timer:start:" + e + ":t1");
  loop_.run();
  EXPECT_TRUE(window_.visible());
  EXPECT_EQ(event_texts("tray-task"), std::vector<std::string>{R"({"action":"start","task_id":"t1"})"});

  tray_.reset();
  EXPECT_FALSE(icon.activated) << "a tray that is gone takes no clicks";
}

}  // namespace
