#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "trackers/recorder_fixture.h"

namespace trackers_test {
namespace {

using trackers::ActivityTimer;

class ActivityTimerTest : public RecorderFixture {
 protected:
  void SetUp() override { sign_in_team(); }

  ActivityTimer timer(std::string task) { return {std::move(task), auth_->epoch(), clock_.now_unix_ms()}; }
  util::Status set(std::optional<ActivityTimer> next) {
    const auto team = capture();
    auto result = auth_->when_current(team.epoch, [&] { return control_->set_activity_timer(team, next); });
    return result ? *result : util::Status(util::err(result.error()));
  }
  // A visit of the front tab, open since `first_seen` under the running timer.
  void open_browser_visit(std::int64_t first_seen) {
    auto recorder = control_->browser.lock();
    recorder->epoch = auth_->epoch();
    recorder->scope = trackers::browser::BrowserScope{.generation = control_->activity_timer_generation()};
    recorder->open = trackers::browser::Visits{"https://example.test/a", "A", "Google Chrome", first_seen,
                                               clock_.now_unix()};
  }
  std::vector<storage::BrowserVisit> visits() {
    auto all = capture().db->browser_visits_between(0, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(all);
    return all ? *all : std::vector<storage::BrowserVisit>{};
  }
};

TEST_F(ActivityTimerTest, RefusesOutsideItsWorkspaceAndEpoch) {
  auto foreign = timer("task-1");
  foreign.epoch += 1;
  EXPECT_EQ(set(foreign).error(), "capture workspace changed");
  auth_->set_personal(true);
  const auto personal = capture();
  EXPECT_EQ(control_->set_activity_timer(personal, timer("task-1")).error(), "capture workspace changed");
  EXPECT_EQ(control_->activity_timer_generation(), 0u);
}

TEST_F(ActivityTimerTest, StopWhileIdleRaisesTheGenerationOnly) {
  ASSERT_TRUE(set(std::nullopt));
  EXPECT_EQ(control_->activity_timer_generation(), 1u);
  EXPECT_EQ(control_->timer.lock()->floor, 0);
  EXPECT_FALSE(control_->current_activity_timer(auth_->epoch()));
}

TEST_F(ActivityTimerTest, SwitchFlushesTheOldRun) {
  control_->native_browser_tracking = true;
  const auto first = timer("task-1");
  ASSERT_TRUE(set(first));
  EXPECT_EQ(gate_bits(), KeyCountGate::kFull);
  show("Editor", "notes.txt");
  const auto t = seconds(12);
  probes_->press_keys(7);
  open_browser_visit(t + 2);

  ASSERT_TRUE(set(first));  // the same run again: nothing happens
  EXPECT_EQ(control_->activity_timer_generation(), 1u);
  EXPECT_TRUE(rows(capture()).empty());

  ASSERT_TRUE(set(timer("task-2")));
  EXPECT_EQ(control_->activity_timer_generation(), 2u);
  EXPECT_EQ(control_->current_activity_timer(auth_->epoch())->task_id, "task-2");
  EXPECT_FALSE(*control_->window.lock());
  // Twelve seconds counted, but the interval is cut at the switch.
  EXPECT_EQ(
      rows(capture()),
      (std::vector<storage::ActivitySample>{
          {.ts = t, .app_name = "Editor", .window_title = "notes.txt", .pid = 4242, .duration_s = 11}}));
  EXPECT_EQ(buckets(capture()), (std::vector<storage::KeystrokeBucket>{{(clock_.now_unix() / 60) * 60, 7}}));
  EXPECT_EQ(visits(), (std::vector<storage::BrowserVisit>{{.ts = t + 2,
                                                           .url = "https://example.test/a",
                                                           .page_title = "A",
                                                           .browser = "Google Chrome",
                                                           .duration_s = 9}}));
  EXPECT_EQ(gate_bits(), KeyCountGate::kFull);  // the new run counts at once

  // The new run starts recording from the second after the switch.
  seconds(5);
  ASSERT_TRUE(set(std::nullopt));
  EXPECT_EQ(rows(capture()).size(), 2u);
  EXPECT_EQ(rows(capture()).back().ts, t + 12);
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit);
}

TEST_F(ActivityTimerTest, StaleRunIsReplacedWithoutFlushing) {
  control_->native_browser_tracking = true;
  ASSERT_TRUE(set(timer("task-1")));
  show("Editor", "notes.txt");
  seconds(10);
  probes_->press_keys(7);
  open_browser_visit(clock_.now_unix() - 4);
  const auto session = auth_->session();
  ASSERT_TRUE(auth_->store(auth_->epoch(), *session));  // choosing the workspace again moves the epoch
  confirm_policy();

  ASSERT_TRUE(set(std::nullopt));
  EXPECT_FALSE(*control_->window.lock());
  EXPECT_TRUE(rows(capture()).empty());
  EXPECT_TRUE(buckets(capture()).empty());
  EXPECT_TRUE(visits().empty());
}

// The old run is written without the timer lock: the tray reads the running timer on the main loop
// while that write waits on a disk that does not answer. Here the switch waits, after the window's
// row went in, for the browser recorder, which the test holds.
TEST_F(ActivityTimerTest, TheRunningTimerIsReadWhileTheOldRunIsWritten) {
  ASSERT_TRUE(set(timer("task-1")));
  show("Editor", "notes.txt");
  seconds(3);
  std::future<util::Status> switched;
  std::future<std::optional<ActivityTimer>> read;
  {
    auto held = control_->browser.lock();
    switched = std::async(std::launch::async, [&] { return set(timer("task-2")); });
    for (int i = 0; i < 500 && rows(capture()).empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(rows(capture()).size(), 1u);
    read = std::async(std::launch::async, [&] { return control_->current_activity_timer(auth_->epoch()); });
    EXPECT_EQ(read.wait_for(10s), std::future_status::ready) << "the timer was locked through the write";
  }
  EXPECT_TRUE(switched.get());
  EXPECT_EQ(read.get()->task_id, "task-1");
  EXPECT_EQ(control_->current_activity_timer(auth_->epoch())->task_id, "task-2");
}

TEST_F(ActivityTimerTest, ActiveSecondsIncludeTheOpenIntervalUntilItIsWritten) {
  ASSERT_TRUE(set(timer("task-1")));
  show("Editor", "notes.txt");
  const auto t = seconds(30);
  const auto team = capture();
  EXPECT_EQ(*control_->task_active_seconds(team, t, t + 100), 30);
  EXPECT_EQ(*control_->task_active_seconds(team, t + 20, t + 25), 5);
  ASSERT_TRUE(set(std::nullopt));
  EXPECT_EQ(*control_->task_active_seconds(team, t, t + 100), 29);
}

}  // namespace
}  // namespace trackers_test
