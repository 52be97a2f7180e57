#pragma once
// The 30-s rule of the "app_active" event: a focus counts when at least 30 s have passed since the
// last focus that counted (sent or not). A clock set back holds further ones until it has passed
// the stored time by 30 s again. Main thread only.
#include <cstdint>

namespace analytics {

class ActiveThrottle {
 public:
  static constexpr std::int64_t kEveryS = 30;

  // True when a focus at `now_unix` counts; it then becomes the last one.
  bool pass(std::int64_t now_unix) {
    if (now_unix - last_active_at_ < kEveryS) return false;
    last_active_at_ = now_unix;
    return true;
  }

 private:
  std::int64_t last_active_at_ = 0;  // Unix s; 0 at start
};

}  // namespace analytics
