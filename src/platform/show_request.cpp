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
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "obs/log.h"
#include "platform/profile_lock.h"
#include "util/unique_fd.h"

namespace platform {
namespace {

constexpr std::string_view kRequest = "show";
constexpr std::string_view kShows = "ok\n";
constexpr std::string_view kQuitting = "quitting\n";
// How long either side waits for the other's few bytes.
constexpr int kExchangeTimeoutMs = 1000;
// Desktop startup ids and activation tokens are short printable words.
constexpr std::size_t kMaxTokenSize = 256;
// A request is one short line; anything longer is not one.
constexpr std::size_t kLongestRequest = 4096;
// Connections served at once; more are closed unanswered until one is done.
constexpr std::size_t kMostPeers = 16;
// After a failed accept (no file descriptors, say) the listener waits, longer each time in a row.
constexpr int kFirstBackoffMs = 50;
constexpr int kLongestBackoffMs = 2000;
// Names tried for what is set aside from the socket's path.
constexpr int kMostSetAside = 100;

using Clock = std::chrono::steady_clock;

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

bool token_allowed(std::string_view token) {
  return token.size() <= kMaxTokenSize &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The activation token of a request to show the window (empty when none came): `line` (up to and
// with its line feed) is "show\n" or "show TOKEN\n"; nullopt for anything else.
std::optional<std::string> show_request_token(std::string_view line) {
  if (!line.ends_with('\n')) return std::nullopt;
  line.remove_suffix(1);
  if (line == kRequest) return std::string();
  if (!line.starts_with(kRequest) || line.size() < kRequest.size() + 2 || line[kRequest.size()] != ' ')
    return std::nullopt;
  const std::string_view token = line.substr(kRequest.size() + 1);
  if (!token_allowed(token)) return std::nullopt;
  return std::string(token);
}

// Reads one line of at most `limit` bytes, waiting up to the exchange timeout; nullopt otherwise.
std::optional<std::string> receive_line(int fd, std::size_t limit) {
  std::string got;
  char buffer[256];
  while (got.empty() || got.back() != '\n') {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, kExchangeTimeoutMs) <= 0) return std::nullopt;
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof(buffer), limit - got.size()), 0);
    if (n <= 0) return std::nullopt;
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.size() >= limit && got.back() != '\n') return std::nullopt;
  }
  return got;
}

bool send_all(int fd, std::string_view bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
         static_cast<ssize_t>(bytes.size());
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// One accepted connection: what it sent so far, and when it is given up.
struct Peer {
  util::UniqueFd fd;
  std::string received;
  Clock::time_point deadline;
};

// A socket left by a killed owner, or a link, goes; anything else (a person's folder or file) is
// set aside under a new name beside it, as this process cannot tell whether it matters.
void clear_path(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISSOCK(info.st_mode) || S_ISLNK(info.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  for (int n = 1; n <= kMostSetAside; ++n) {
    const auto aside = path.native() + ".set-aside-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      obs::log(obs::Level::warning, "startup",
               "something else was at the show socket's path: moved to " + aside);
      return;
    }
    if (errno != EEXIST) break;
  }
  obs::log(obs::Level::warning, "startup",
           "something else is at the show socket's path and cannot be moved: " + errno_text());
}

}  // namespace

struct ShowRequestListener::State {
  std::filesystem::path path;
  util::UniqueFd socket;
  util::UniqueFd wake_read, wake_write;
  std::function<bool(std::string)> on_show;
  std::vector<Peer> peers;
  int backoff_ms = 0;                             // the last pause after failed accepts; 0: none
  std::optional<Clock::time_point> paused_until;  // the listening socket is left alone until then
  std::jthread thread;

  void serve() {
    for (;;) {
      std::vector<pollfd> fds = {{.fd = wake_read.get(), .events = POLLIN, .revents = 0},
                                 {.fd = socket.get(), .events = POLLIN, .revents = 0}};
      for (const auto& peer : peers) fds.push_back({.fd = peer.fd.get(), .events = POLLIN, .revents = 0});
      if (paused_until && Clock::now() >= *paused_until) paused_until.reset();
      if (paused_until) fds[1].fd = -1;
      if (::poll(fds.data(), fds.size(), wait_ms()) < 0) {
        if (errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(kFirstBackoffMs));
        continue;
      }
      if (fds[0].revents) return;
      for (std::size_t i = peers.size(); i-- > 0;) {
        if (fds[i + 2].revents) read_from(i);
      }
      drop_late_peers();
      if (fds[1].revents) accept_one();
    }
  }

  // Until the next deadline of a peer or the end of a back-off; -1: none.
  int wait_ms() const {
    std::optional<Clock::time_point> next;
    for (const auto& peer : peers) next = next ? std::min(*next, peer.deadline) : peer.deadline;
    if (paused_until) next = next ? std::min(*next, *paused_until) : *paused_until;
    if (!next) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    return static_cast<int>(std::max<std::int64_t>(left, 0) + 1);
  }

  void accept_one() {
    util::UniqueFd peer(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!peer.valid()) {
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) return;
      // Out of descriptors or memory: the pending connection stays, so wait instead of spinning.
      backoff_ms = backoff_ms == 0 ? kFirstBackoffMs : std::min(backoff_ms * 2, kLongestBackoffMs);
      paused_until = Clock::now() + std::chrono::milliseconds(backoff_ms);
      return;
    }
    backoff_ms = 0;
    if (!same_user(peer.get()) || peers.size() >= kMostPeers) return;
    peers.push_back({std::move(peer), {}, Clock::now() + std::chrono::milliseconds(kExchangeTimeoutMs)});
  }

  // Takes what peer `i` sent; a whole line is answered, and the peer goes once done with.
  void read_from(std::size_t i) {
    Peer& peer = peers[i];
    char buffer[256];
    const ssize_t n = ::recv(peer.fd.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) peer.received.append(buffer, static_cast<std::size_t>(n));
    const auto end = peer.received.find('\n');
    if (end == std::string::npos && n > 0 && peer.received.size() < kLongestRequest) return;
    if (end != std::string::npos) {
      if (auto token = show_request_token(std::string_view(peer.received).substr(0, end + 1)))
        send_all(peer.fd.get(), on_show(std::move(*token)) ? kShows : kQuitting);
    }
    peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void drop_late_peers() {
    const auto now = Clock::now();
    std::erase_if(peers, [now](const Peer& peer) { return peer.deadline <= now; });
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
    const std::filesystem::path& app_data_dir, std::function<bool(std::string)> on_show) {
  auto state = std::make_unique<State>();
  state->path = show_socket_path(app_data_dir);
  state->on_show = std::move(on_show);
  auto address = address_of(state->path);
  if (!address) return std::move(address).take_error();
  util::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) return util::err("cannot make the show socket: " + errno_text());
  clear_path(state->path);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
    return util::err("cannot bind the show socket: " + errno_text());
  state->socket = std::move(socket);  // from here on the file goes with the state
  if (::chmod(state->path.c_str(), 0600) != 0 || ::listen(state->socket.get(), 16) != 0)
    return util::err("cannot listen on the show socket: " + errno_text());
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0)
    return util::err("cannot make the show socket's wake pipe: " + errno_text());
  state->wake_read.reset(wake[0]);
  state->wake_write.reset(wake[1]);
  state->thread = std::jthread([raw = state.get()] { raw->serve(); });
  return std::unique_ptr<ShowRequestListener>(new ShowRequestListener(std::move(state)));
}

util::Result<OwnerAnswer> ask_owner_to_show(const std::filesystem::path& app_data_dir,
                                            std::string_view activation_token,
                                            std::chrono::milliseconds connect_patience) {
  if (!token_allowed(activation_token)) activation_token = {};
  const std::string request =
      std::string(kRequest) + (activation_token.empty() ? "" : " ") + std::string(activation_token) + "\n";
  auto address = address_of(show_socket_path(app_data_dir));
  if (!address) return std::move(address).take_error();
  const auto give_up = Clock::now() + connect_patience;
  for (;;) {
    util::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return util::err("cannot make a socket: " + errno_text());
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
      if (!send_all(socket.get(), request)) return util::err("the running process did not answer");
      const auto answer = receive_line(socket.get(), kQuitting.size());
      if (answer == kShows) return OwnerAnswer::shows;
      if (answer == kQuitting) return OwnerAnswer::quitting;
      return util::err("the running process did not answer");
    }
    if ((errno != ENOENT && errno != ECONNREFUSED) || Clock::now() >= give_up)
      return util::err("cannot reach the running process: " + errno_text());
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(50), give_up - Clock::now()));
  }
}

}  // namespace platform
