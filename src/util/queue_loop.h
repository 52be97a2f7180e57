#pragma once
// A TaskLoop of its own for processes without a toolkit loop (--ipc-stdio, tests).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "util/task_loop.h"

namespace util {

class QueueLoop final : public TaskLoop {
 public:
  void post(std::function<void()> task) override;
  void quit(int exit_code) override;
  int run() override;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_code_;
};

}  // namespace util
