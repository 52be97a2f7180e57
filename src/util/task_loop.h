#pragma once
// The main thread's loop: tasks posted from any thread run on it one at a time, in order.
// Synchronous commands and window and tray reactions run here.
#include <functional>

namespace util {

class TaskLoop {
 public:
  virtual ~TaskLoop() = default;
  virtual void post(std::function<void()> task) = 0;
  // Ends run() after the task that is running; later posts are dropped.
  virtual void quit(int exit_code) = 0;
  // Runs posted tasks until quit; returns the exit code.
  virtual int run() = 0;
};

}  // namespace util
