#include "trackers/activity_tracker.h"

#include <gtest/gtest.h>

#include "support/small_disk.h"
#include "trackers/open_records.h"
#include "trackers/recorder_fixture.h"

namespace trackers_test {
namespace {

using storage::ActivitySample;

ActivitySample row(std::int64_t ts, std::int64_t duration, std::string app = "Editor",
                   std::optional<std::string> title = "notes.txt") {
  return {.ts = ts,
          .app_name = std::move(app),
          .window_title = std::move(title),
          .pid = 4242,
          .duration_s = duration};
}

using ActivityTracker = RecorderFixture;

TEST_F(ActivityTracker, StaysAreCutIntoRowsOfAtMostSixtySeconds) {
  show("Editor", "notes.txt");
  const auto t = seconds(150);
  show("Browser", "news");
  seconds(10);
  show("Editor", "notes.txt");
  seconds(1);

  // The rows overlap by one second at each cut; the durations add up to the active seconds.
  EXPECT_EQ(rows(capture()), (std::vector<ActivitySample>{row(t, 60), row(t + 59, 60), row(t + 119, 30),
                                                          row(t + 150, 10, "Browser", "news")}));
}

TEST_F(ActivityTracker, SwitchRightAfterAFullRowWritesNoEmptyRow) {
  show("Editor", "notes.txt");
  const auto t = seconds(60);
  show("Browser", "news");
  seconds(1);
  EXPECT_EQ(rows(capture()), std::vector<ActivitySample>{row(t, 60)});
}

TEST_F(ActivityTracker, TitlesAreComparedTrimmedAndBlankTitlesAreNone) {
  show("Editor", "  notes.txt");
  const auto t = seconds(3);
  show("Editor", "notes.txt \t");
  seconds(2);
  show("Editor", " \n ");
  seconds(4);
  show("Editor", std::nullopt);
  seconds(1);
  show("Mail", "inbox");
  seconds(1);
  EXPECT_EQ(rows(capture()), (std::vector<ActivitySample>{row(t, 5), row(t + 5, 5, "Editor", std::nullopt)}));
}

// Input stops after `active` seconds; from then on the idle time grows by one each second.
struct IdleCase {
  const char* name;
  std::uint64_t threshold;
  int active;
  int idle;
  std::vector<std::pair<std::int64_t, std::int64_t>> rows;  // (offset from the first second, duration)
};

class IdleCut : public RecorderFixture, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleCut, TakesTheThresholdOffTheOpenIntervalOnly) {
  const auto& c = GetParam();
  control_->idle_threshold_s = c.threshold;
  show("Editor", "notes.txt");
  const auto t = seconds(c.active);
  for (int i = 1; i <= c.idle; ++i) {
    probes_->set_idle_seconds(i);
    seconds(1);
  }
  std::vector<ActivitySample> expected;
  for (auto [offset, duration] : c.rows) expected.push_back(row(t + offset, duration));
  EXPECT_EQ(rows(capture()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ActivityTracker, IdleCut,
    ::testing::Values(
        // 39 s counted when the idle time reaches 30: 29 of them were idle, and 30 come off.
        IdleCase{"ThirtySecondThreshold", 30, 10, 40, {{0, 9}}},
        // The 60-s row written while idle keeps its idle seconds; the rest (49 s) minus 60 is dropped.
        IdleCase{"RowWrittenWhileIdleIsKept", 60, 50, 80, {{0, 60}}},
        IdleCase{"OneActiveSecondIsDropped", 10, 1, 15, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pid the desktop did not give (0) or one no process can have is stored as none, never as a number.
TEST_F(ActivityTracker, StoresNoPidWhereTheDesktopGaveNone) {
  const struct {
    std::uint64_t given;
    std::optional<std::int64_t> stored;
  } cases[] = {{0, std::nullopt},
               {std::uint64_t{1} << 63, std::nullopt},
               {~std::uint64_t{0}, std::nullopt},
               {1, 1},
               {4242, 4242}};
  std::vector<std::optional<std::int64_t>> expected;
  for (const auto& c : cases) {
    show("Editor", std::to_string(c.given), c.given);
    seconds(2);
    expected.push_back(c.stored);
  }
  show("Mail", "inbox");
  seconds(1);
  std::vector<std::optional<std::int64_t>> stored;
  for (const auto& sample : rows(capture())) stored.push_back(sample.pid);
  EXPECT_EQ(stored, expected);
}

TEST_F(ActivityTracker, ProbeFailureClosesTheIntervalAndReturnOpensANewOne) {
  show("Editor", "notes.txt");
  const auto t = seconds(7);
  probes_->set_front_window(std::nullopt);
  seconds(3);
  show("Editor", "notes.txt");
  seconds(2);
  control_->paused = true;
  seconds(1);
  EXPECT_EQ(rows(capture()), (std::vector<ActivitySample>{row(t, 7), row(t + 10, 2)}));
}

TEST_F(ActivityTracker, PauseWritesTheOpenIntervalWholeAndRecordsNothingMore) {
  control_->idle_threshold_s = 30;
  show("Editor", "notes.txt");
  const auto t = seconds(20);
  control_->paused = true;
  seconds(30);
  EXPECT_FALSE(*control_->window.lock());
  EXPECT_EQ(rows(capture()), std::vector<ActivitySample>{row(t, 20)});
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit);
}

// The orderly end writes what is open while the recorder may still run (stuck in a desktop call,
// say): what it records after is nothing, and a second end (the signal's and the loop's) writes
// nothing again.
TEST_F(ActivityTracker, AnOrderlyEndWritesTheOpenIntervalOnceAndNothingOpensBehindIt) {
  show("Editor", "notes.txt");
  const auto t = seconds(20);
  trackers::close_open_records(context_);
  // Cut at the last second seen, as a timer switch does.
  const std::vector<ActivitySample> written{row(t, 19)};
  EXPECT_EQ(rows(capture()), written);
  seconds(10);
  EXPECT_FALSE(*control_->window.lock());
  trackers::close_open_records(context_);
  EXPECT_EQ(rows(capture()), written);
}

TEST_F(ActivityTracker, LeavesItsIdleReadingForTheTrayOnlyWhileItRecords) {
  const auto none = [] { return std::optional<double>(-1.0); };
  show("Editor", "notes.txt");
  probes_->set_idle_seconds(12.0);
  seconds(1);
  EXPECT_EQ(control_->latest_idle.at_or_ask(clock_.now_monotonic(), none), 12.0);
  control_->paused = true;
  probes_->set_idle_seconds(13.0);
  seconds(2);  // paused: the desktop is not asked, the last reading grows old
  EXPECT_EQ(control_->latest_idle.at_or_ask(clock_.now_monotonic(), none), -1.0);
}

TEST_F(ActivityTracker, KeepsTheScopeBitsOfTheKeyGate) {
  show("Editor", "notes.txt");
  seconds(1);
  EXPECT_EQ(gate_bits(), KeyCountGate::kFull);  // personal mode needs no policy

  sign_in_team();
  seconds(1);
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit);  // no timer runs
  run_timer_directly("task-1");
  seconds(1);
  EXPECT_EQ(gate_bits(), KeyCountGate::kFull);
  clock_.advance(130s);  // the policy goes stale
  seconds(1);
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit | KeyCountGate::kScopeBit);
}

TEST_F(ActivityTracker, TaskTimerRecordsFromTheSecondAfterItsStartIntoTheWorkspace) {
  const auto personal = capture();
  sign_in_team();
  show("Editor", "notes.txt");
  seconds(5);  // no timer: nothing
  run_timer_directly("task-1");
  const auto t = seconds(12);
  show("Mail", "inbox");
  seconds(1);
  EXPECT_EQ(rows(capture()), std::vector<ActivitySample>{row(t, 12)});
  EXPECT_TRUE(rows(personal).empty());
}

TEST_F(ActivityTracker, IdentityChangeDropsATaskTimerIntervalUnwritten) {
  sign_in_team();
  run_timer_directly("task-1");
  show("Editor", "notes.txt");
  seconds(20);
  const auto team = capture();
  ASSERT_TRUE(auth_->clear(auth_->epoch()));  // sign-out: nothing to record for
  seconds(1);
  EXPECT_FALSE(*control_->window.lock());
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit);
  EXPECT_TRUE(rows(team).empty());
}

TEST_F(ActivityTracker, IdentityChangeWritesAPersonalIntervalToItsOwnStore) {
  show("Editor", "notes.txt");
  const auto t = seconds(20);
  const auto personal = capture();
  sign_in_team();
  run_timer_directly("task-1");
  seconds(3);
  EXPECT_EQ(rows(personal), std::vector<ActivitySample>{row(t, 20)});
  EXPECT_EQ(rows(capture()), std::vector<ActivitySample>{});  // the timer's run is still open
}

// The windows worked in while the disk was full are held, and the activity thread writes them
// within a second of there being room, though no row of its own is due: all, in order, once.
TEST_F(ActivityTracker, WindowsOfAFullDiskAreWrittenOnceThereIsRoom) {
  std::filesystem::create_directories(dir_.path() / "captures");
  support::SmallDisk disk("4m", dir_.path() / "captures");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  const auto keeper = capture().keeper;
  disk.fill();
  testing::internal::CaptureStderr();
  std::vector<ActivitySample> expected;
  const std::string title(1000, 't');  // long rows fill the disk sooner; within the title bound
  for (int i = 0; i < 3000 && keeper->held().rows < 5; ++i) {
    show("Editor", title + std::to_string(i));
    const auto t = seconds(1);
    if (i > 0) expected.push_back(row(t - 1, 1, "Editor", title + std::to_string(i - 1)));
  }
  ASSERT_EQ(keeper->held().rows, 5u) << "the full disk never refused a row";

  disk.make_room();
  seconds(1);  // the same window: no row due
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(keeper->held().rows, 0u);
  EXPECT_EQ(rows(capture()), expected);
}

// Over the disk quota from the start, the store cannot be opened: the windows worked in and the key
// presses are held meanwhile, and written in order once it opens.
TEST_F(ActivityTracker, WindowsAndKeysOfAStoreThatCannotBeOpenedAreWrittenOnceItOpens) {
  store_refused_ = true;
  testing::internal::CaptureStderr();
  show("Editor", "notes.txt");
  const auto t = seconds(3);
  show("Browser", "news");
  seconds(2);
  probes_->set_key_down_count(7);
  keystroke_sample();
  const auto problem = captures_->problem();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->cause, storage::HoldCause::quota);
  EXPECT_EQ(problem->room_needed, std::nullopt) << "the file system cannot tell a quota's room";

  store_refused_ = false;
  seconds(5);  // the opening is tried again after 5 s; the same window: no row due
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(captures_->problem(), std::nullopt);
  EXPECT_EQ(rows(capture()), std::vector<ActivitySample>{row(t, 3)});
  ASSERT_EQ(buckets(capture()).size(), 1u);
  EXPECT_GT(buckets(capture())[0].count, 0);
}

}  // namespace
}  // namespace trackers_test
