#include "platform/threshold_idle.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = ThresholdIdle::Clock;

TEST(ThresholdIdle, CountsFromTheLastInputOnceTheThresholdEventCame) {
  ThresholdIdle idle(1000ms);
  const auto t0 = Clock::now();
  EXPECT_EQ(idle.idle_seconds(t0), 0.0);
  idle.idled(t0 + 1s);  // no input since t0
  EXPECT_DOUBLE_EQ(idle.idle_seconds(t0 + 1s), 1.0);
  EXPECT_DOUBLE_EQ(idle.idle_seconds(t0 + 61s), 61.0);
  idle.resumed();
  EXPECT_EQ(idle.idle_seconds(t0 + 62s), 0.0);
}

TEST(ThresholdIdle, TakesADirectReadingAboveTheThresholdOnly) {
  ThresholdIdle idle(1000ms);
  const auto t0 = Clock::now();
  idle.measured(t0, 4300ms);
  EXPECT_DOUBLE_EQ(idle.idle_seconds(t0 + 1s), 5.3);
  idle.measured(t0, 750ms);  // the threshold event is still to come
  EXPECT_EQ(idle.idle_seconds(t0 + 100ms), 0.0);
}

}  // namespace
}  // namespace platform
