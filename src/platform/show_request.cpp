#include "platform/show_request.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/profile_lock.h"
#include "util/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kRequest = "show";
constexpr std::string_view kAnswer = "ok\n";
// Desktop startup ids and activation tokens are short printable words.
constexpr std::size_t kMaxTokenSize = 256;
// How long either side waits for the other's few bytes.
constexpr int kExchangeTimeoutMs = 1000;
// A first start may hold the lock a moment before it listens.
constexpr auto kConnectPatience = std::chrono::seconds(1);

std::string errno_text() {
  return std::strerror(errno);
}

util::Result<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof(address.sun_path)) return util::err("the path is too long for a socket");
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

// Reads until `expected`'s length is in or the peer stops; true when the bytes are `expected`.
bool receive_exactly(int fd, std::string_view expected) {
  std::string got;
  char buffer[16];
  while (got.size() < expected.size()) {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, kExchangeTimeoutMs) <= 0) return false;
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof(buffer), expected.size() - got.size()), 0);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got == expected;
}

bool token_allowed(std::string_view token) {
  return token.size() <= kMaxTokenSize &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// "show\n", or "show TOKEN\n" with the token of the launch that asked; none for anything else.
std::optional<std::string> receive_request(int fd) {
  std::string line;
  char c = 0;
  while (line.size() <= kRequest.size() + 1 + kMaxTokenSize) {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, kExchangeTimeoutMs) <= 0 || ::recv(fd, &c, 1, 0) != 1) return std::nullopt;
    if (c == '\n') break;
    line.push_back(c);
  }
  if (c != '\n') return std::nullopt;
  if (line == kRequest) return std::string();
  const std::string_view rest = std::string_view(line).substr(std::min(line.size(), kRequest.size() + 1));
  if (!line.starts_with(std::string(kRequest) + " ") || rest.empty() || !token_allowed(rest))
    return std::nullopt;
  return std::string(rest);
}

bool send_all(int fd, std::string_view bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

struct ShowRequestListener::State {
  std::filesystem::path path;
  util::UniqueFd socket;
  util::UniqueFd wake_read, wake_write;
  std::function<void(std::string)> on_show;
  std::jthread thread;

  void serve() {
    for (;;) {
      pollfd fds[2] = {{.fd = socket.get(), .events = POLLIN, .revents = 0},
                       {.fd = wake_read.get(), .events = POLLIN, .revents = 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      util::UniqueFd peer(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer.valid()) continue;
      if (!same_user(peer.get())) continue;
      auto token = receive_request(peer.get());
      if (!token) continue;
      on_show(std::move(*token));
      send_all(peer.get(), kAnswer);
    }
  }

  ~State() {
    if (thread.joinable()) {
      (void)!::write(wake_write.get(), "x", 1);
      thread.join();
    }
    if (socket.valid()) ::unlink(path.c_str());
  }
};

std::filesystem::path show_socket_path(const std::filesystem::path& app_data_dir) {
  auto lock = profile_lock_path(app_data_dir).native();
  lock.resize(lock.size() - std::string_view(".profile.lock").size());
  return lock + ".show";
}

ShowRequestListener::ShowRequestListener(std::unique_ptr<State> state) : state_(std::move(state)) {}
ShowRequestListener::~ShowRequestListener() = default;

util::Result<std::unique_ptr<ShowRequestListener>> ShowRequestListener::start(
    const std::filesystem::path& app_data_dir, std::function<void(std::string)> on_show) {
  auto state = std::make_unique<State>();
  state->path = show_socket_path(app_data_dir);
  state->on_show = std::move(on_show);
  auto address = address_of(state->path);
  if (!address) return std::move(address).take_error();
  util::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return util::err("cannot make the show socket: " + errno_text());
  ::unlink(state->path.c_str());  // left by a process that ended without removing it
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
    return util::err("cannot bind the show socket: " + errno_text());
  state->socket = std::move(socket);  // from here on the file goes with the state
  if (::chmod(state->path.c_str(), 0600) != 0 || ::listen(state->socket.get(), 4) != 0)
    return util::err("cannot listen on the show socket: " + errno_text());
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0)
    return util::err("cannot make the show socket's wake pipe: " + errno_text());
  state->wake_read.reset(wake[0]);
  state->wake_write.reset(wake[1]);
  state->thread = std::jthread([raw = state.get()] { raw->serve(); });
  return std::unique_ptr<ShowRequestListener>(new ShowRequestListener(std::move(state)));
}

util::Status ask_owner_to_show(const std::filesystem::path& app_data_dir, std::string_view activation_token) {
  if (!token_allowed(activation_token)) activation_token = {};
  const std::string request =
      std::string(kRequest) + (activation_token.empty() ? "" : " ") + std::string(activation_token) + "\n";
  auto address = address_of(show_socket_path(app_data_dir));
  if (!address) return std::move(address).take_error();
  const auto give_up = std::chrono::steady_clock::now() + kConnectPatience;
  for (;;) {
    util::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return util::err("cannot make a socket: " + errno_text());
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
      if (send_all(socket.get(), request) && receive_exactly(socket.get(), kAnswer)) return {};
      return util::err("the running process did not answer");
    }
    if ((errno != ENOENT && errno != ECONNREFUSED) || std::chrono::steady_clock::now() > give_up)
      return util::err("cannot reach the running process: " + errno_text());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace platform
