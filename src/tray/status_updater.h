#pragma once
// The tray status thread: once a second it asks for a render on the main loop. Runs from
// construction until destruction, which stops and joins it.
#include <functional>
#include <thread>

#include "util/clock.h"

namespace tray {

class StatusUpdater {
 public:
  // `clock` must outlive the updater; `tick` is called from the updater's own thread.
  StatusUpdater(util::Clock& clock, std::function<void()> tick);
  StatusUpdater(const StatusUpdater&) = delete;
  StatusUpdater& operator=(const StatusUpdater&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace tray
