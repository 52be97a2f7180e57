#include "app/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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

void set_handler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);  // the terminal or the session going away
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> on_signal) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed stdout must not kill the process
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  read_end_.reset(fds[0]);
  g_write_end = fds[1];
  set_handler(on_quit_signal);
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
  set_handler(SIG_DFL);
  int fd = g_write_end.exchange(-1);
  if (fd < 0) return;
  [[maybe_unused]] auto n = ::write(fd, &kStop, 1);
  thread_.join();
  ::close(fd);
}

}  // namespace app
