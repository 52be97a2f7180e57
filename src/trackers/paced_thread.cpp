#include "trackers/paced_thread.h"

#include <stdexcept>
#include <system_error>

namespace trackers {

PacedThread::PacedThread(util::Clock& clock, std::chrono::milliseconds first_wait, Step step) {
  try {
    thread_ = std::jthread([&clock, first_wait, step = std::move(step)](std::stop_token stop) {
      auto wait = first_wait;
      while (clock.sleep_for(wait, stop)) wait = step();
    });
  } catch (const std::system_error&) {
    throw std::runtime_error("failed to spawn thread");
  }
}

}  // namespace trackers
