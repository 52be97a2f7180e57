#pragma once
// The activity recorder's latest idle-time reading. The tray renders once a second too: with it,
// the tray shows the state the recorder decided on in that second without asking the desktop
// again (on X11 a round trip to the server).
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "util/clock.h"

namespace trackers {

class LatestIdle {
 public:
  // The recorder reads once a second while it records; an older reading means it has stopped
  // asking (paused, nothing to record) and the desktop is asked again.
  static constexpr std::chrono::milliseconds kFreshFor{1500};

  // What the desktop answered at `at`: seconds since the last input, none when it cannot tell.
  void record(std::optional<double> idle_s, util::Clock::Monotonic at);
  // The reading taken at most kFreshFor before `now`, else what `ask` answers now.
  std::optional<double> at_or_ask(util::Clock::Monotonic now,
                                  const std::function<std::optional<double>()>& ask) const;

 private:
  mutable std::mutex mutex_;
  std::optional<util::Clock::Monotonic> taken_at_;
  std::optional<double> idle_s_;
};

}  // namespace trackers
