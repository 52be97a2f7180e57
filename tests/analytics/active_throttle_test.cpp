#include "analytics/active_throttle.h"

#include <gtest/gtest.h>

TEST(ActiveThrottle, CountsAFocusOnlyThirtySecondsAfterTheLastThatCounted) {
  constexpr std::int64_t kT = 1'700'000'000;
  const struct {
    std::vector<std::int64_t> focus_at;
    std::vector<bool> counted;
  } cases[] = {
      {{kT, kT + 10, kT + 31}, {true, false, true}},
      {{kT, kT + 30}, {true, true}},                  // exactly 30 s counts
      {{kT, kT + 29, kT + 30}, {true, false, true}},  // held-back ones do not restart the wait
      // The clock set back by an hour: nothing until it passes the stored time by 30 s.
      {{kT, kT - 3600, kT - 10, kT + 29, kT + 30}, {true, false, false, false, true}},
  };
  for (const auto& c : cases) {
    analytics::ActiveThrottle throttle;
    for (std::size_t i = 0; i < c.focus_at.size(); ++i) {
      EXPECT_EQ(throttle.pass(c.focus_at[i]), c.counted[i]) << "focus " << i << " at " << c.focus_at[i];
    }
  }
}
