#include "app/stdin_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace app {

StdinReader::StdinReader(LineHandler on_line, EndHandler on_end)
    : on_line_(std::move(on_line)), on_end_(std::move(on_end)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    wake_read_.reset(fds[0]);
    wake_write_.reset(fds[1]);
  }
  thread_ = std::jthread([this] { read_loop(); });
}

StdinReader::~StdinReader() {
  if (wake_write_.valid()) [[maybe_unused]]
    auto n = ::write(wake_write_.get(), "x", 1);
}

void StdinReader::read_loop() {
  std::string pending;
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(fds, wake_read_.valid() ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) return;  // shutting down: no end-of-input report
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      on_line_(pending.substr(start, end - start));
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) on_line_(std::move(pending));
  on_end_();
}

}  // namespace app
