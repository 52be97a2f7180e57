#include "app/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace app {
namespace {

// The pipe's write end. Once set it is never closed: a handler running on another thread may have
// read it just before the watch ended, and a closed number may already name another file (the
// store). Close-on-exec, so an update's restart does not inherit it.
std::atomic<int> g_write_end{-1};
// Whether the watcher still reads: after the watch, a signal is dropped.
std::atomic<bool> g_watching{false};
constexpr char kStop = 0;

void on_quit_signal(int number) {
  int saved = errno;
  char byte = static_cast<char>(number);
  // Non-blocking: a burst that fills the pipe must not stop the thread it lands on.
  if (int fd = g_write_end.load(); fd >= 0 && g_watching.load()) [[maybe_unused]]
    auto n = ::write(fd, &byte, 1);
  errno = saved;
}

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT,
                                             SIGHUP};  // SIGHUP: the terminal or session went

// An inherited "ignore" stays (nohup, or a parent that wants the process to outlive its terminal).
// The handlers stay until the process ends: a signal that comes while the store closes and the
// profile is let go must not end the process halfway by its default action.
void watch_signals() {
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kQuitSignals) {
    struct sigaction inherited {};
    ::sigaction(number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) ::sigaction(number, &action, nullptr);
  }
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> on_signal) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed stdout must not kill the process
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_end_.reset(fds[0]);
  ::fcntl(read_end_.get(), F_SETFL, 0);  // the watcher waits on it
  g_write_end = fds[1];
  g_watching = true;
  watch_signals();
  thread_ = std::jthread([fd = read_end_.get(), on_signal = std::move(on_signal)] {
    for (;;) {
      char byte = kStop;
      ssize_t n = ::read(fd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kStop || !g_watching.load()) return;
      on_signal();
    }
  });
}

SignalWatch::~SignalWatch() {
  if (!g_watching.exchange(false)) return;  // no pipe: nothing was watched
  // When a flood of signals filled the pipe this write fails, and the watcher stops at its next byte.
  [[maybe_unused]] auto n = ::write(g_write_end.load(), &kStop, 1);
  thread_.join();
}

}  // namespace app
