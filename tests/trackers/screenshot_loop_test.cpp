#include "trackers/screenshot_loop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "settings/settings_state.h"
#include "support/capture_world.h"
#include "trackers/cleanup_loop.h"

namespace {

using std::chrono::seconds;

class ScreenshotLoopTest : public ::testing::Test {
 protected:
  ScreenshotLoopTest() {
    world_.probes->set_front_window(platform::FrontWindow{"Editor", "doc", 42});
    world_.probes->set_windows({{platform::WindowInfo{.id = 1, .pid = 42, .minimised = false, .z = 1},
                                 platform::solid_image(64, 48)}});
  }

  // Runs the loop for `duration` of fake time; returns the Unix times at which shots were saved.
  std::vector<std::int64_t> run_for(seconds duration) {
    const auto end = world_.clock.now_monotonic() + duration;
    while (world_.clock.now_monotonic() < end) world_.clock.advance(loop_.step());
    return shot_times();
  }
  std::vector<std::int64_t> shot_times() {
    std::vector<std::int64_t> times;
    for (const auto& row : *world_.capture().db->screenshots_between(0, INT64_MAX)) times.push_back(row.ts);
    return times;
  }

  support::CaptureWorld world_;
  trackers::ScreenshotLoop loop_{world_.auth, world_.captures, world_.control, world_.probes};
};

TEST(ScreenshotPeriod, NeverShorterThanFiveSeconds) {
  for (auto [interval, period] : {std::pair{0, 5}, {1, 5}, {5, 5}, {6, 6}, {300, 300}}) {
    EXPECT_EQ(trackers::screenshot_period(interval), seconds(period)) << interval;
  }
}

TEST_F(ScreenshotLoopTest, ShotsFallOnThePeriodFromArming) {
  world_.control->screenshot_interval_s = 6;
  const auto t0 = world_.clock.now_unix();
  EXPECT_EQ(run_for(seconds(20)), (std::vector<std::int64_t>{t0 + 6, t0 + 12, t0 + 18}));
}

TEST_F(ScreenshotLoopTest, WaitsInWholeSecondsAndTrimsTheLastOne) {
  world_.control->screenshot_interval_s = 5;
  EXPECT_EQ(loop_.step(), std::chrono::milliseconds(1000));  // armed
  world_.clock.advance(std::chrono::milliseconds(3700));
  EXPECT_EQ(loop_.step(), std::chrono::milliseconds(1000));
  world_.clock.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(loop_.step(), std::chrono::milliseconds(300));
}

TEST_F(ScreenshotLoopTest, ChangingTheIntervalWhileWaitingStartsThePeriodOver) {
  world_.control->screenshot_interval_s = 10;
  const auto t0 = world_.clock.now_unix();
  run_for(seconds(4));
  world_.control->screenshot_interval_s = 20;
  // Re-armed at the next check, at t0 + 4; the first shot a full new period later.
  EXPECT_EQ(run_for(seconds(30)), (std::vector<std::int64_t>{t0 + 24}));
}

TEST_F(ScreenshotLoopTest, SwitchingScreenshotsOffSkipsTheShotWithoutRestarting) {
  world_.control->screenshot_interval_s = 10;
  const auto t0 = world_.clock.now_unix();
  run_for(seconds(4));
  world_.control->capture_screenshots = false;
  EXPECT_TRUE(run_for(seconds(8)).empty());  // t0 + 10 skipped, re-armed
  world_.control->capture_screenshots = true;
  EXPECT_EQ(run_for(seconds(10)), (std::vector<std::int64_t>{t0 + 20}));
}

TEST_F(ScreenshotLoopTest, NewTimerRunInTaskTimerModeStartsThePeriodOver) {
  world_.sign_in(support::kWorldTeam);
  world_.confirm_policy();
  world_.control->screenshot_interval_s = 10;
  EXPECT_TRUE(run_for(seconds(20)).empty()) << "no timer, nothing armed";
  world_.start_timer();  // advances 2 s
  const auto t0 = world_.clock.now_unix();
  run_for(seconds(4));
  world_.confirm_policy();
  world_.start_timer();  // a new run: generation changes
  world_.confirm_policy();
  const auto restart = world_.clock.now_unix();
  auto shots = run_for(seconds(12));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_GT(shots[0], t0 + 10);
  EXPECT_LE(shots[0], restart + 11);
}

TEST(CleanupLoop, PrunesWithTheLocalRetentionAndWaitsAnHour) {
  support::CaptureWorld world;
  auto capture = world.capture();
  std::filesystem::create_directories(capture.screenshots_dir);
  const auto old_file = capture.screenshots_dir / "old.webp";
  std::ofstream(old_file) << "x";
  ASSERT_TRUE(capture.db->insert_screenshot(
      {.ts = world.clock.now_unix() - 3 * 86400, .file_path = old_file.string()}));

  settings::Settings local;
  local.screenshot_retention_days = 2;
  settings::SettingsState settings(world.dir.path() / "settings.json", local);
  EXPECT_EQ(trackers::cleanup_step(settings, *world.captures), std::chrono::hours(1));
  EXPECT_FALSE(std::filesystem::exists(old_file));
  EXPECT_TRUE(capture.db->screenshots_between(0, INT64_MAX)->empty());
}

}  // namespace
