#include "trackers/latest_idle.h"

#include <gtest/gtest.h>

namespace trackers {
namespace {

using namespace std::chrono_literals;

TEST(LatestIdle, ReusesAReadingWhileFreshElseAsks) {
  const util::Clock::Monotonic t0{10s};
  int asked = 0;
  const auto ask = [&asked]() -> std::optional<double> {
    ++asked;
    return 3.0;
  };
  LatestIdle latest;
  EXPECT_EQ(latest.at_or_ask(t0, ask), 3.0);  // nothing read yet
  EXPECT_EQ(asked, 1);

  latest.record(75.0, t0);
  const struct {
    std::chrono::milliseconds age;
    std::optional<double> expected;
    int asks;
  } cases[] = {
      {-200ms, 75.0, 0},  // read by the recorder's thread just after `now` was taken
      {0ms, 75.0, 0},
      {1000ms, 75.0, 0},
      {LatestIdle::kFreshFor, 75.0, 0},
      {LatestIdle::kFreshFor + 1ms, 3.0, 1},  // the recorder stopped asking
      {60s, 3.0, 1},
  };
  for (const auto& c : cases) {
    asked = 0;
    EXPECT_EQ(latest.at_or_ask(t0 + c.age, ask), c.expected) << c.age.count();
    EXPECT_EQ(asked, c.asks) << c.age.count();
  }

  latest.record(std::nullopt, t0);  // the desktop could not tell: so it is told, not asked again
  asked = 0;
  EXPECT_EQ(latest.at_or_ask(t0 + 500ms, ask), std::nullopt);
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace trackers
