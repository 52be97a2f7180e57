#include "trackers/paced_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(PacedThread, StepsAtItsOwnPaceAndStopsWithItsOwner) {
  std::atomic<int> steps{0};
  {
    trackers::PacedThread thread(util::system_clock(), std::chrono::milliseconds(0), [&] {
      ++steps;
      return std::chrono::milliseconds(steps < 3 ? 0 : 3'600'000);  // then a long wait
    });
    while (steps < 3) std::this_thread::yield();
  }  // destruction wakes the hour-long wait and joins
  EXPECT_EQ(steps, 3);
}

}  // namespace
