#pragma once
// Turns SIGTERM and SIGINT into an orderly quit: the signals are blocked in every thread and a
// watcher thread waits for them. Call block_quit_signals() before any other thread starts.
#include <functional>
#include <thread>

namespace app {

// Blocks the quit signals for the calling thread and every thread it starts later.
void block_quit_signals();

class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> on_signal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace app
