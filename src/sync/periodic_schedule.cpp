#include "sync/periodic_schedule.h"

namespace syncing {

std::chrono::milliseconds PeriodicSchedule::wait_from(util::Clock::Monotonic now) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  if (now <= next_) {
    auto wait = duration_cast<milliseconds>(next_ - now);
    next_ += period_;
    return wait;
  }
  // Late: tick now, then the first grid point after now.
  auto periods_passed = duration_cast<milliseconds>(now - start_) / period_;
  next_ = start_ + (periods_passed + 1) * period_;
  return milliseconds{0};
}

}  // namespace syncing
