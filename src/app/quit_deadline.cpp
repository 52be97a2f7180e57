#include "app/quit_deadline.h"

#include <unistd.h>

#include <fmt/format.h>

#include "obs/log.h"

namespace app {

QuitDeadline::QuitDeadline(std::chrono::milliseconds bound, int exit_code) {
  thread_ = std::thread([this, bound, exit_code] {
    std::unique_lock lock(mutex_);
    if (done_.wait_for(lock, bound, [this] { return finished_; })) return;
    obs::log(obs::Level::warning, "quit",
             fmt::format("work in flight did not end within {} s: ending without it", bound.count() / 1000));
    ::_exit(exit_code);
  });
}

QuitDeadline::~QuitDeadline() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  thread_.join();
}

}  // namespace app
