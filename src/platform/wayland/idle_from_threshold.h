#pragma once
// Seconds since the last input from a compositor that only says when the user crossed a short
// idle threshold and when they came back. Until the "idled" event the user counts as active
// (0 s); from it, idle time is the time since the event plus the threshold itself.
#include <chrono>
#include <mutex>
#include <optional>

namespace platform::wayland {

class IdleFromThreshold {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kThreshold{1000};

  void idled(Clock::time_point at = Clock::now());
  void resumed();
  double seconds(Clock::time_point now = Clock::now()) const;

 private:
  mutable std::mutex mutex_;
  std::optional<Clock::time_point> idle_since_;  // the last input: the event's time less the threshold
};

}  // namespace platform::wayland
