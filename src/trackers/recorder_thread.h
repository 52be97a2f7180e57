#pragma once
// One recorder loop on a thread of its own: sleep one period on the clock, run one tick, again,
// until the owner goes away. Destruction asks the thread to stop, wakes its sleep and joins it.
#include <chrono>
#include <functional>
#include <thread>

#include "util/clock.h"

namespace trackers {

inline constexpr const char* kFailedToSpawnThread = "failed to spawn thread";

class RecorderThread {
 public:
  // `clock` must outlive the thread. Throws std::runtime_error("failed to spawn thread") when no
  // thread can be created.
  RecorderThread(util::Clock& clock, std::chrono::milliseconds period, std::function<void()> tick);
  RecorderThread(RecorderThread&&) = default;
  RecorderThread& operator=(RecorderThread&&) = default;

 private:
  std::jthread thread_;
};

}  // namespace trackers
