#include "platform/threshold_idle.h"

#include <algorithm>

namespace platform {

void ThresholdIdle::measured(Clock::time_point now, std::chrono::milliseconds idle_for) {
  // Below the threshold the next threshold event is still to come: count nothing until then.
  if (idle_for >= threshold_) {
    idle_since_ = now - idle_for;
  } else {
    idle_since_.reset();
  }
}

double ThresholdIdle::idle_seconds(Clock::time_point now) const {
  if (!idle_since_) return 0.0;
  return std::max(0.0, std::chrono::duration<double>(now - *idle_since_).count());
}

}  // namespace platform
