#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit; one that the process inherited as ignored
// stays ignored (nohup). A handler writes the signal to a pipe (safe in any thread, including
// library threads that were running before main), and a watcher thread reads it and calls back,
// without waiting for the main thread, which may be stuck in a call to a frozen display. The
// handlers stay until the process ends, so that more signals (a burst at log-out) cannot end it
// by their default action while the store closes and the profile is let go.
#include <functional>
#include <thread>

#include "util/unique_fd.h"

namespace app {

class SignalWatch {
 public:
  // One per process.
  explicit SignalWatch(std::function<void()> on_signal);
  ~SignalWatch();  // joins the watcher; later signals are dropped
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  util::UniqueFd read_end_;
  std::jthread thread_;
};

}  // namespace app
