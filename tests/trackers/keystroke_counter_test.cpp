#include "trackers/keystroke_counter.h"

#include <gtest/gtest.h>

#include "trackers/recorder_fixture.h"

namespace trackers_test {
namespace {

using storage::KeystrokeBucket;

using KeystrokeCounter = RecorderFixture;

TEST_F(KeystrokeCounter, PressesGoIntoTheBucketOfTheirMinute) {
  clock_.set_unix_ms(1'700'000'070'000);  // the minute of ...040 is half gone
  probes_->set_key_down_count(1000);
  show("Editor", "notes.txt");
  seconds(1);  // the activity tick fills the gate and takes the baseline
  probes_->set_key_down_count(1042);
  keystroke_sample();  // at ...086
  probes_->press_keys(8);
  keystroke_sample();  // at ...101: the next minute
  probes_->press_keys(5);
  keystroke_sample();  // at ...116
  keystroke_sample();  // nothing pressed: no write
  EXPECT_EQ(buckets(capture()), (std::vector<KeystrokeBucket>{{1'700'000'040, 42}, {1'700'000'100, 13}}));
}

TEST_F(KeystrokeCounter, CounterThatWentBackwardsCountsNothing) {
  probes_->set_key_down_count(1000);
  seconds(1);
  probes_->set_key_down_count(990);
  keystroke_sample();
  probes_->set_key_down_count(995);
  keystroke_sample();
  ASSERT_EQ(buckets(capture()).size(), 1u);
  EXPECT_EQ(buckets(capture())[0].count, 5);
}

TEST_F(KeystrokeCounter, MinuteBuckets) {
  const auto personal = capture();
  struct Case {
    std::int64_t now;
    std::int64_t bucket;
  };
  for (auto c : {Case{119, 60}, Case{120, 120}, Case{0, 0}, Case{-1, -60}}) {
    trackers::persist_keys(*personal.keeper, 1, c.now);
    auto in_bucket = personal.db->keystrokes_between(c.bucket, c.bucket + 1);
    ASSERT_TRUE(in_bucket);
    EXPECT_EQ(in_bucket->size(), 1u) << c.now;
  }
  trackers::persist_keys(*personal.keeper, 0, 300);
  EXPECT_EQ(buckets(personal).size(), 4u);  // a count of 0 made no row
}

TEST_F(KeystrokeCounter, StalePolicyOfATaskTimerStopsCounting) {
  sign_in_team();
  run_timer_directly("task-1");
  seconds(1);
  ASSERT_EQ(gate_bits(), KeyCountGate::kFull);
  probes_->press_keys(10);
  clock_.advance(120s);  // the next sample comes 136 s after the confirmation
  keystroke_sample();
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit | KeyCountGate::kScopeBit);
  confirm_policy();
  keystroke_sample();  // fresh again: the gate refills with a new baseline
  probes_->press_keys(4);
  keystroke_sample();
  EXPECT_EQ(buckets(capture()), (std::vector<KeystrokeBucket>{{(clock_.now_unix() / 60) * 60, 4}}));
}

TEST_F(KeystrokeCounter, NoScopeOrCountingOffWritesNothing) {
  seconds(1);
  control_->count_keystrokes = false;
  probes_->press_keys(10);
  keystroke_sample();
  EXPECT_EQ(gate_bits(), KeyCountGate::kFull);  // the step still keeps the fresh bit

  control_->count_keystrokes = true;
  control_->paused = true;
  keystroke_sample();
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit | KeyCountGate::kScopeBit);
  EXPECT_TRUE(buckets(capture()).empty());
}

// A pause and a resume between two samples: the keys pressed while paused are not counted, and
// counting goes on from the resume.
TEST_F(KeystrokeCounter, KeysPressedWhilePausedAreNotCounted) {
  probes_->set_key_down_count(1000);
  seconds(1);
  ASSERT_EQ(gate_bits(), KeyCountGate::kFull);
  control_->set_paused(true, /*task_timer_mode=*/false);
  EXPECT_EQ(gate_bits(), KeyCountGate::kEnabledBit | KeyCountGate::kFreshBit);
  probes_->press_keys(10);
  control_->set_paused(false, /*task_timer_mode=*/false);
  probes_->press_keys(3);
  keystroke_sample();
  EXPECT_EQ(buckets(capture()), (std::vector<KeystrokeBucket>{{(clock_.now_unix() / 60) * 60, 3}}));
}

}  // namespace
}  // namespace trackers_test
