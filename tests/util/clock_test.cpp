#include "util/clock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Clock, FakeClockAdvancesOnSleepAndStopsWhenAsked) {
  util::FakeClock clock(5'000);
  std::stop_source stop;
  EXPECT_TRUE(clock.sleep_for(std::chrono::seconds(3), stop.get_token()));
  EXPECT_EQ(clock.now_unix(), 8);
  stop.request_stop();
  EXPECT_FALSE(clock.sleep_for(std::chrono::seconds(3), stop.get_token()));
  EXPECT_EQ(clock.now_unix(), 8);
  clock.set_unix_ms(-10);
  EXPECT_EQ(clock.now_unix(), 0);
}

TEST(Clock, SystemSleepWakesOnStop) {
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
  });
  EXPECT_FALSE(util::system_clock().sleep_for(std::chrono::hours(1), stop.get_token()));
}
