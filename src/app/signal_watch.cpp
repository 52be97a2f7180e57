#include "app/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace app {
namespace {

std::atomic<int> g_write_end{-1};
constexpr char kStop = 0;

void on_quit_signal(int number) {
  int saved = errno;
  char byte = static_cast<char>(number);
  if (int fd = g_write_end.load(); fd >= 0) [[maybe_unused]]
    auto n = ::write(fd, &byte, 1);
  errno = saved;
}

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT,
                                             SIGHUP};  // SIGHUP: the terminal or session went

// Each quit signal's disposition before the watch, restored after it.
std::array<struct sigaction, kQuitSignals.size()> g_inherited{};

// An inherited "ignore" stays (nohup, or a parent that wants the process to outlive its terminal).
void watch_signals() {
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], nullptr, &g_inherited[i]);
    if (g_inherited[i].sa_handler != SIG_IGN) ::sigaction(kQuitSignals[i], &action, nullptr);
  }
}

void restore_signals() {
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i)
    ::sigaction(kQuitSignals[i], &g_inherited[i], nullptr);
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> on_signal) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed stdout must not kill the process
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  read_end_.reset(fds[0]);
  g_write_end = fds[1];
  watch_signals();
  thread_ = std::jthread([fd = read_end_.get(), on_signal = std::move(on_signal)] {
    for (;;) {
      char byte = kStop;
      ssize_t n = ::read(fd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kStop) return;
      on_signal();
    }
  });
}

SignalWatch::~SignalWatch() {
  if (g_write_end.load() < 0) return;  // no pipe: nothing was watched
  restore_signals();
  int fd = g_write_end.exchange(-1);
  if (fd < 0) return;
  [[maybe_unused]] auto n = ::write(fd, &kStop, 1);
  thread_.join();
  ::close(fd);
}

}  // namespace app
