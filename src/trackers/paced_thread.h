#pragma once
// A loop on a thread of its own that sets its own pace: wait, run one step, wait as long as the
// step asks, again, until the owner goes away. Destruction asks the thread to stop, wakes the
// wait and joins it, so a step never runs after its owner is gone.
#include <chrono>
#include <functional>
#include <thread>

#include "util/clock.h"

namespace trackers {

class PacedThread {
 public:
  // Returns how long to wait before the next step.
  using Step = std::function<std::chrono::milliseconds()>;

  // `clock` must outlive the thread. Throws std::runtime_error("failed to spawn thread") when no
  // thread can be created.
  PacedThread(util::Clock& clock, std::chrono::milliseconds first_wait, Step step);
  PacedThread(PacedThread&&) = default;
  PacedThread& operator=(PacedThread&&) = default;

 private:
  std::jthread thread_;
};

}  // namespace trackers
