#pragma once
// The main thread's loop: tasks posted from any thread run on it one at a time, in order.
// Synchronous commands, window and tray reactions all run here.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace app {

class MainLoop {
 public:
  void post(std::function<void()> task);
  // Ends run() after the task that is running; later posts are dropped.
  void quit(int exit_code);
  // Runs posted tasks until quit; returns the exit code.
  int run();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_code_;
};

}  // namespace app
