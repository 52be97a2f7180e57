#pragma once
// The capture scope as the tray sees it, taken fresh for every decision.
#include <cstdint>
#include <optional>

#include "trackers/timer_gate.h"

namespace auth {
class AuthState;
}
namespace trackers {
class TrackerControl;
}

namespace tray {

struct TrayScope {
  std::optional<trackers::ActivityTimer> timer;  // only in task-timer mode
  std::uint64_t epoch = 0;
  bool task_mode = false;

  // Without `auth`: no timer, epoch 0, not task-timer mode. Reads the identity (without the session
  // lock), then briefly takes the timer lock of `control`.
  static TrayScope current(const auth::AuthState* auth, const trackers::TrackerControl* control);

  friend bool operator==(const TrayScope&, const TrayScope&) = default;
};

}  // namespace tray
