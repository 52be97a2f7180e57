#include "platform/wlroots/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "util/bounded_json.h"

namespace platform::wlroots {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kMaxReply = 64u << 20;  // a tree of thousands of windows is a few MB
constexpr std::size_t kHeaderSize = kMagic.size() + 8;

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receive_all(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(fd, data, size, 0);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<int> connect_to(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  const timeval second{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

std::optional<std::string> request(int fd, std::uint32_t type) {
  std::array<char, kHeaderSize> header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  const std::uint32_t length = 0;
  std::memcpy(header.data() + kMagic.size(), &length, 4);
  std::memcpy(header.data() + kMagic.size() + 4, &type, 4);
  if (!send_all(fd, header.data(), header.size()) || !receive_all(fd, header.data(), header.size())) {
    return std::nullopt;
  }
  std::uint32_t reply_length = 0;
  std::uint32_t reply_type = 0;
  std::memcpy(&reply_length, header.data() + kMagic.size(), 4);
  std::memcpy(&reply_type, header.data() + kMagic.size() + 4, 4);
  if (std::string_view(header.data(), kMagic.size()) != kMagic || reply_type != type ||
      reply_length > kMaxReply) {
    return std::nullopt;
  }
  std::string body(reply_length, '\0');
  if (!receive_all(fd, body.data(), body.size())) return std::nullopt;
  return body;
}

// Depth-first over "nodes" and "floating_nodes", without recursion: a hostile tree may be deep.
std::optional<FocusedProcess> find_focused(const nlohmann::ordered_json& root) {
  std::vector<const nlohmann::ordered_json*> stack{&root};
  while (!stack.empty()) {
    const nlohmann::ordered_json& node = *stack.back();
    stack.pop_back();
    if (!node.is_object()) continue;
    if (node.value("focused", false) == true) {
      FocusedProcess found;
      if (auto pid = node.find("pid"); pid != node.end() && pid->is_number_unsigned()) found.pid = *pid;
      if (auto app = node.find("app_id"); app != node.end() && app->is_string()) {
        found.app_id = *app;
      } else if (auto props = node.find("window_properties"); props != node.end() && props->is_object()) {
        if (auto cls = props->find("class"); cls != props->end() && cls->is_string()) found.app_id = *cls;
      }
      return found;
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (auto children = node.find(key); children != node.end() && children->is_array()) {
        for (const auto& child : *children) stack.push_back(&child);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FocusedProcess> focused_in_tree(std::string_view tree_json) {
  auto tree = util::parse_bounded_json(tree_json);
  if (tree.value.is_discarded()) return std::nullopt;
  return find_focused(tree.value);
}

std::optional<FocusedProcess> ask_sway_for_focus(const std::string& socket_path) {
  auto fd = connect_to(socket_path);
  if (!fd) return std::nullopt;
  Socket socket(*fd);
  auto tree = request(socket.fd(), kGetTree);
  if (!tree) return std::nullopt;
  return focused_in_tree(*tree);
}

}  // namespace platform::wlroots
