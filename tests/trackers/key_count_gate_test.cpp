#include "trackers/key_count_gate.h"

#include <gtest/gtest.h>

#include <atomic>

using trackers::KeyCountGate;
using namespace std::chrono_literals;

namespace {

struct GateFixture : ::testing::Test {
  GateFixture() {
    gate.set_counter_source([this] { return counter.load(); });
  }
  void fill() {
    for (auto bit : {KeyCountGate::kEnabledBit, KeyCountGate::kScopeBit, KeyCountGate::kFreshBit})
      gate.set(bit, true);
  }

  util::FakeClock clock;
  std::atomic<std::uint32_t> counter{1000};
  KeyCountGate gate{clock};
};

}  // namespace

TEST_F(GateFixture, CountsOnlyWithAllThreeBits) {
  gate.set(KeyCountGate::kEnabledBit, true);
  gate.set(KeyCountGate::kScopeBit, true);
  counter = 1010;
  EXPECT_EQ(gate.take(), 0u);  // bit 61 missing
  gate.set(KeyCountGate::kFreshBit, true);
  EXPECT_EQ(gate.gate(), KeyCountGate::kFull);
  clock.advance(15s);
  counter = 1052;
  EXPECT_EQ(gate.take(), 42u);  // baseline taken when the gate became full
}

TEST(KeyCountGate, SampleRules) {
  struct Case {
    const char* name;
    std::uint32_t next_count;
    std::chrono::milliseconds gap;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"ordinary delta", 1042, 15s, 42},
      {"counter went down", 990, 15s, 0},
      {"59 s apart still counts", 1005, 59'999ms, 5},
      {"60 s apart", 1005, 60s, 0},
      {"61 s apart", 1005, 61s, 0},
      {"clock went backwards", 1005, -1s, 0},
      {"counter reads 0", 0, 15s, 0},
  };
  for (const auto& c : cases) {
    util::FakeClock clock;
    std::uint32_t count = 1000;
    KeyCountGate gate(clock);
    gate.set_counter_source([&] { return count; });
    for (auto bit : {KeyCountGate::kEnabledBit, KeyCountGate::kScopeBit, KeyCountGate::kFreshBit})
      gate.set(bit, true);
    clock.advance(c.gap);
    count = c.next_count;
    EXPECT_EQ(gate.take(), c.expected) << c.name;
    // The sample is the new baseline whatever it returned.
    clock.advance(1s);
    count = c.next_count + 3;
    EXPECT_EQ(gate.take(), c.next_count == 0 ? 0u : 3u) << c.name << " (next sample)";
  }
}

TEST_F(GateFixture, ClearingABitDropsTheBaseline) {
  fill();
  counter = 1020;
  gate.set(KeyCountGate::kFreshBit, false);  // an identity change
  EXPECT_EQ(gate.take(), 0u);
  counter = 1030;  // pressed before the scope is fresh again: not counted
  gate.set(KeyCountGate::kFreshBit, true);
  clock.advance(2s);
  counter = 1033;
  EXPECT_EQ(gate.take(), 3u);
}

TEST_F(GateFixture, SettingsOffAndOnRetakesTheBaseline) {
  fill();
  clock.advance(5s);
  counter = 1100;
  gate.set(KeyCountGate::kEnabledBit, false);
  gate.set(KeyCountGate::kEnabledBit, true);
  clock.advance(5s);
  counter = 1107;
  EXPECT_EQ(gate.take(), 7u);
}

TEST_F(GateFixture, SettingAnAlreadySetBitKeepsTheBaseline) {
  fill();
  clock.advance(5s);
  counter = 1100;
  gate.set(KeyCountGate::kScopeBit, true);
  EXPECT_EQ(gate.take(), 100u);
}

TEST(KeyCountGate, NoCounterSourceCountsNothing) {
  util::FakeClock clock;
  KeyCountGate gate(clock);
  for (auto bit : {KeyCountGate::kEnabledBit, KeyCountGate::kScopeBit, KeyCountGate::kFreshBit})
    gate.set(bit, true);
  clock.advance(1s);
  EXPECT_EQ(gate.take(), 0u);
}
