#pragma once
// Idle seconds, second by second, from a desktop that only reports crossing an idle threshold and
// the next input: 0 until the threshold event, then counted from the moment the input stopped
// (the event's time less the threshold); input sets it back to 0. Not thread-safe: its owner locks.
#include <chrono>
#include <optional>

namespace platform {

class ThresholdIdle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ThresholdIdle(std::chrono::milliseconds threshold) : threshold_(threshold) {}

  // The desktop reported no input for the threshold, at `now`.
  void idled(Clock::time_point now) { idle_since_ = now - threshold_; }
  // The desktop reported input.
  void resumed() { idle_since_.reset(); }
  // A direct reading of the time since the last input, where the desktop offers one.
  void measured(Clock::time_point now, std::chrono::milliseconds idle_for);

  double idle_seconds(Clock::time_point now) const;
  std::chrono::milliseconds threshold() const { return threshold_; }

 private:
  std::chrono::milliseconds threshold_;
  std::optional<Clock::time_point> idle_since_;
};

}  // namespace platform
