#include "platform/wlroots/ipc_socket.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform::wlroots {
namespace {

constexpr std::chrono::seconds kExchangeTime{2};

}  // namespace

IpcSocket::IpcSocket(const std::string& path) : deadline_(std::chrono::steady_clock::now() + kExchangeTime) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  util::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return;
  // Each call waits at most this long, so that the deadline is looked at again.
  const timeval second{1, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  fd_ = std::move(fd);
}

bool IpcSocket::send_all(std::string_view data) {
  while (!data.empty()) {
    if (!in_time()) return false;
    const ssize_t sent = ::send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool IpcSocket::receive_exactly(char* data, std::size_t size) {
  while (size > 0) {
    if (!in_time()) return false;
    const ssize_t got = ::recv(fd_.get(), data, size, 0);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> IpcSocket::receive_to_end(std::size_t max_bytes) {
  std::string text;
  std::array<char, 16384> chunk;
  while (in_time()) {
    const ssize_t got = ::recv(fd_.get(), chunk.data(), chunk.size(), 0);
    if (got == 0) return text;
    if (got < 0 || text.size() + static_cast<std::size_t>(got) > max_bytes) return std::nullopt;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

bool IpcSocket::wait_for_data() {
  pollfd wanted{.fd = fd_.get(), .events = POLLIN, .revents = 0};
  int ready = 0;
  do {
    ready = ::poll(&wanted, 1, -1);
  } while (ready < 0 && errno == EINTR);
  deadline_ = std::chrono::steady_clock::now() + kExchangeTime;
  return ready > 0 && (wanted.revents & POLLIN) != 0;
}

std::optional<std::string> IpcSocket::receive_some(std::size_t max_bytes) {
  std::string text(max_bytes, '\0');
  const ssize_t got = ::recv(fd_.get(), text.data(), text.size(), 0);
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::size_t IpcSocket::unread_bytes() const {
  int bytes = 0;
  return ::ioctl(fd_.get(), FIONREAD, &bytes) == 0 && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

void IpcSocket::shut_down() {
  ::shutdown(fd_.get(), SHUT_RDWR);
}

}  // namespace platform::wlroots
