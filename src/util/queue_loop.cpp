#include "util/queue_loop.h"

namespace util {

void QueueLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (exit_code_) return;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void QueueLoop::quit(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    if (!exit_code_) exit_code_ = exit_code;
  }
  ready_.notify_one();
}

int QueueLoop::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return exit_code_ || !tasks_.empty(); });
      if (exit_code_) return *exit_code_;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace util
