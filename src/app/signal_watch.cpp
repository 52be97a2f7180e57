#include "app/signal_watch.h"

#include <pthread.h>
#include <signal.h>

namespace app {
namespace {

sigset_t quit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR2);  // private wake-up for shutdown
  return set;
}

}  // namespace

void block_quit_signals() {
  sigset_t set = quit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  ::signal(SIGPIPE, SIG_IGN);  // a closed stdout must not kill the process
}

SignalWatch::SignalWatch(std::function<void()> on_signal) {
  sigset_t set = quit_signals();
  thread_ = std::jthread([set, on_signal = std::move(on_signal)](std::stop_token stop) {
    for (;;) {
      int received = 0;
      if (sigwait(&set, &received) != 0) continue;
      if (stop.stop_requested()) return;
      if (received != SIGUSR2) on_signal();
    }
  });
}

SignalWatch::~SignalWatch() {
  thread_.request_stop();
  pthread_kill(thread_.native_handle(), SIGUSR2);
}

}  // namespace app
