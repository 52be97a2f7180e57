#include "tray/status_updater.h"

#include <chrono>

namespace tray {

StatusUpdater::StatusUpdater(util::Clock& clock, std::function<void()> tick)
    : thread_([&clock, tick = std::move(tick)](std::stop_token stop) {
        while (clock.sleep_for(std::chrono::seconds(1), stop)) tick();
      }) {}

}  // namespace tray
