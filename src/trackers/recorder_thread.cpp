#include "trackers/recorder_thread.h"

#include <stdexcept>
#include <system_error>

namespace trackers {

RecorderThread::RecorderThread(util::Clock& clock, std::chrono::milliseconds period,
                               std::function<void()> tick) {
  try {
    thread_ = std::jthread([&clock, period, tick = std::move(tick)](std::stop_token stop) {
      while (clock.sleep_for(period, stop)) tick();
    });
  } catch (const std::system_error&) {
    throw std::runtime_error(kFailedToSpawnThread);
  }
}

}  // namespace trackers
