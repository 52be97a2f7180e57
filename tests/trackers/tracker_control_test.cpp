#include "trackers/tracker_control.h"

#include <gtest/gtest.h>

#include "auth/auth_state.h"
#include "settings/privacy_apps.h"
#include "support/temp_dir.h"

namespace {

using trackers::ActivityScope;
using trackers::ActivityTimer;
using trackers::ScreenshotScope;
using trackers::TrackerControl;

constexpr std::int64_t kNow = 1'700'000'000;

storage::Capture personal(std::uint64_t epoch = 1) {
  return {.epoch = epoch, .changed_at = kNow - 50};
}
storage::Capture family(std::uint64_t epoch = 1) {
  return {.business_id = "b", .user_id = "u", .epoch = epoch, .changed_at = kNow - 50};
}
storage::Capture team(std::uint64_t epoch = 1) {
  return {.business_id = "b",
          .user_id = "u",
          .epoch = epoch,
          .changed_at = kNow - 50,
          .non_family_workspace = true};
}

class TrackerControlTest : public ::testing::Test {
 protected:
  void start_timer(std::uint64_t epoch, std::int64_t started_at_ms) {
    control_.timer.lock()->replace(ActivityTimer{"task-1", epoch, started_at_ms}, clock_.now_unix());
  }
  void confirm_policy(std::uint64_t epoch, std::int64_t at) {
    control_.policy_stamp_epoch = epoch;
    control_.policy_confirmed_at = at;
  }

  util::FakeClock clock_{kNow * 1000};
  trackers::KeyCountGate gate_{clock_};
  TrackerControl control_{{.clock = &clock_, .key_gate = &gate_}};
};

TEST_F(TrackerControlTest, StartsPausedWithTheDefaultSnapshot) {
  EXPECT_TRUE(control_.paused);
  EXPECT_EQ(control_.resume_floor, kNow + 1);
  EXPECT_EQ(control_.policy_stamp_epoch, UINT64_MAX);
  EXPECT_EQ(control_.skip_apps(), settings::default_privacy_apps_flat());
  EXPECT_EQ(control_.skip_apps().size(), 60u);
  EXPECT_FALSE(control_.current_activity_timer(0));
  EXPECT_EQ(control_.activity_timer_generation(), 0u);

  EXPECT_FALSE(control_.activity_scope(personal()));
  control_.paused = false;
  EXPECT_EQ(control_.activity_scope(personal()), (ActivityScope{0, kNow - 50}));
}

TEST_F(TrackerControlTest, PauseDecidesOutsideTaskTimerModeOnly) {
  start_timer(1, kNow * 1000);
  EXPECT_FALSE(control_.activity_scope(family()));  // paused; the timer does not matter
  control_.paused = false;
  EXPECT_EQ(control_.activity_scope(family()), (ActivityScope{0, kNow - 50}));

  control_.paused = true;
  EXPECT_EQ(control_.activity_scope(team()), (ActivityScope{1, kNow + 1}));  // the pause does not matter
}

TEST_F(TrackerControlTest, TaskTimerScopeBelongsToTheTimersEpoch) {
  control_.paused = false;
  EXPECT_FALSE(control_.activity_scope(team()));  // no timer

  start_timer(1, 12'345);
  EXPECT_FALSE(control_.activity_scope(team(2)));
  EXPECT_FALSE(control_.current_activity_timer(2));
  EXPECT_EQ(control_.current_activity_timer(1), (ActivityTimer{"task-1", 1, 12'345}));
  // The start itself set floor = now + 1, so the second of the start is never recorded.
  EXPECT_EQ(control_.activity_scope(team(1)), (ActivityScope{1, kNow + 1}));

  control_.timer.lock()->replace(std::nullopt, kNow + 10);
  EXPECT_FALSE(control_.activity_scope(team(1)));
  EXPECT_EQ(control_.activity_timer_generation(), 2u);
}

TEST_F(TrackerControlTest, TaskTimerSinceIsTheLatestOfItsBounds) {
  struct Case {
    std::uint64_t changed_at;
    std::int64_t floor;
    std::int64_t started_at_ms;
    std::int64_t since;
  };
  const Case cases[] = {
      {0, 0, 12'345, 13}, {0, 0, 1'000, 2}, {0, 0, 999, 1}, {50, 0, 12'345, 50}, {0, 70, 12'345, 70},
  };
  for (const auto& c : cases) {
    *control_.timer.lock() = {
        .running = ActivityTimer{"t", 1, c.started_at_ms}, .generation = 4, .floor = c.floor};
    auto capture = team();
    capture.changed_at = c.changed_at;
    EXPECT_EQ(control_.activity_scope(capture), (ActivityScope{4, c.since})) << c.started_at_ms;
  }
}

TEST_F(TrackerControlTest, PolicyIsFreshFor120Seconds) {
  struct Case {
    std::uint64_t stamp_epoch;
    std::int64_t confirmed_at;
    bool fresh;
  };
  const Case cases[] = {
      {1, kNow, true},      {1, kNow - 119, true}, {1, kNow - 120, true}, {1, kNow - 121, false},
      {1, kNow + 1, false}, {1, 0, false},         {2, kNow, false},      {UINT64_MAX, kNow, false},
  };
  for (const auto& c : cases) {
    confirm_policy(c.stamp_epoch, c.confirmed_at);
    EXPECT_EQ(control_.policy_is_fresh(1), c.fresh) << c.stamp_epoch << " " << kNow - c.confirmed_at;
  }
}

TEST_F(TrackerControlTest, ScreenshotScope) {
  control_.paused = false;
  EXPECT_EQ(control_.screenshot_scope(personal()), (ScreenshotScope{0, 0, kNow - 50}));  // no policy needed

  control_.settings_seq = 3;  // a settings write is under way
  EXPECT_FALSE(control_.screenshot_scope(personal()));
  control_.settings_seq = 4;
  control_.capture_screenshots = false;
  EXPECT_FALSE(control_.screenshot_scope(personal()));
  control_.capture_screenshots = true;

  // Every workspace capture, "family" included, needs a fresh policy of its epoch.
  EXPECT_FALSE(control_.screenshot_scope(family()));
  confirm_policy(1, kNow - 120);
  EXPECT_EQ(control_.screenshot_scope(family()), (ScreenshotScope{4, 0, kNow - 50}));
  EXPECT_FALSE(control_.screenshot_scope(family(2)));

  // Task-timer mode: nothing before the timer's first whole second.
  start_timer(1, kNow * 1000);
  EXPECT_FALSE(control_.screenshot_scope(team()));
  clock_.advance(std::chrono::seconds(1));
  EXPECT_FALSE(control_.screenshot_scope(team()));  // the policy is now 121 s old
  confirm_policy(1, kNow + 1);
  EXPECT_EQ(control_.screenshot_scope(team()), (ScreenshotScope{4, 1, kNow + 1}));
}

TEST_F(TrackerControlTest, WorkspaceSwitchRefusedWhileTimerRuns) {
  support::TempDir dir;
  auto auth = auth::AuthState::load(dir.path() / "session.json", false, "https://api.example.test",
                                    {.clock = &clock_,
                                     .hosted_backend = [] { return false; },
                                     .on_identity_change = gate_.identity_listener()});
  auth::Session session{.access_token = "a",
                        .refresh_token = "r",
                        .view = {.business_id = "b1", .user_id = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b"},
                        .backend_url = "https://api.example.test"};
  ASSERT_TRUE(auth->store(0, session));
  auto epoch = auth->epoch();

  start_timer(epoch - 1, kNow * 1000);  // a timer of an older identity does not block
  EXPECT_TRUE(auth->store_if(epoch, session, control_.workspace_switch_check(epoch)));
  epoch = auth->epoch();

  start_timer(epoch, kNow * 1000);
  auto refused = auth->store_if(epoch, session, control_.workspace_switch_check(epoch));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "stop the task timer before changing workspaces");
  EXPECT_EQ(auth->epoch(), epoch);
}

TEST_F(TrackerControlTest, TaskActiveSecondsAddsTheOpenIntervalOfThisEpoch) {
  support::TempDir dir;
  auto db = storage::Db::open(dir.path() / "data.db");
  ASSERT_TRUE(db);
  ASSERT_TRUE((*db)->insert_activity_sample({.ts = 10, .app_name = "Editor", .duration_s = 60}));
  auto capture = team(3);
  capture.db = *db;

  EXPECT_EQ(*control_.task_active_seconds(capture, 40, 200), 30);
  *control_.window.lock() = trackers::TrackedWindow{
      .tracker = {.interval = storage::ActivitySample{.ts = 100, .app_name = "Editor", .duration_s = 60}},
      .capture_epoch = 3,
      .generation = 9};
  EXPECT_EQ(*control_.task_active_seconds(capture, 130, 200), 30);
  EXPECT_EQ(*control_.task_active_seconds(capture, 40, 200), 90);
  EXPECT_EQ(*control_.task_active_seconds(capture, 200, 300), 0);
  capture.epoch = 4;  // another identity's window is not counted
  EXPECT_EQ(*control_.task_active_seconds(capture, 130, 200), 0);
}

}  // namespace
