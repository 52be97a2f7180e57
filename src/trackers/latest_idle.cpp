#include "trackers/latest_idle.h"

namespace trackers {

void LatestIdle::record(std::optional<double> idle_s, util::Clock::Monotonic at) {
  std::lock_guard lock(mutex_);
  taken_at_ = at;
  idle_s_ = idle_s;
}

std::optional<double> LatestIdle::at_or_ask(util::Clock::Monotonic now,
                                            const std::function<std::optional<double>()>& ask) const {
  {
    std::lock_guard lock(mutex_);
    // A reading a moment after `now` (the recorder's thread was quicker) is as good as one before.
    if (taken_at_ && now - *taken_at_ <= kFreshFor) return idle_s_;
  }
  return ask();
}

}  // namespace trackers
