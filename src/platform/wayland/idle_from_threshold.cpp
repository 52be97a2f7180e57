#include "platform/wayland/idle_from_threshold.h"

namespace platform::wayland {

void IdleFromThreshold::idled(Clock::time_point at) {
  std::lock_guard lock(mutex_);
  idle_since_ = at - kThreshold;
}

void IdleFromThreshold::resumed() {
  std::lock_guard lock(mutex_);
  idle_since_.reset();
}

double IdleFromThreshold::seconds(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  if (!idle_since_) return 0.0;
  const auto idle = std::chrono::duration<double>(now - *idle_since_).count();
  return idle > 0.0 ? idle : 0.0;
}

}  // namespace platform::wayland
