#pragma once
// Ticks on a fixed grid counted from the first tick, which is due at once. A tick that comes late
// (the work of the previous one overran) is due at once; the one after it returns to the grid, so
// missed ticks are skipped, never delivered in a burst.
#include <chrono>

#include "util/clock.h"

namespace syncing {

class PeriodicSchedule {
 public:
  PeriodicSchedule(util::Clock::Monotonic start, std::chrono::milliseconds period)
      : start_(start), next_(start), period_(period) {}

  // How long to wait from `now` for the next tick; that tick counts as taken.
  std::chrono::milliseconds wait_from(util::Clock::Monotonic now);

 private:
  util::Clock::Monotonic start_;
  util::Clock::Monotonic next_;
  std::chrono::milliseconds period_;
};

}  // namespace syncing
