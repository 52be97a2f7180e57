#include "platform/wlroots/sway_ipc.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/wlroots/ipc_json.h"
#include "platform/wlroots/ipc_socket.h"
#include "util/bounded_json.h"

namespace platform::wlroots {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kMaxTreeBytes = 64u << 20;  // a tree of thousands of windows is a few MB
constexpr std::size_t kHeaderSize = kMagic.size() + 8;

std::optional<std::string> sway_request(IpcSocket& socket, std::uint32_t type) {
  std::array<char, kHeaderSize> header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  const std::uint32_t length = 0;
  std::memcpy(header.data() + kMagic.size(), &length, 4);
  std::memcpy(header.data() + kMagic.size() + 4, &type, 4);
  if (!socket.send_all({header.data(), header.size()}) ||
      !socket.receive_exactly(header.data(), header.size())) {
    return std::nullopt;
  }
  std::uint32_t reply_length = 0;
  std::uint32_t reply_type = 0;
  std::memcpy(&reply_length, header.data() + kMagic.size(), 4);
  std::memcpy(&reply_type, header.data() + kMagic.size() + 4, 4);
  if (std::string_view(header.data(), kMagic.size()) != kMagic || reply_type != type ||
      reply_length > kMaxTreeBytes) {
    return std::nullopt;
  }
  std::string body(reply_length, '\0');
  if (!socket.receive_exactly(body.data(), body.size())) return std::nullopt;
  return body;
}

std::optional<LayoutRect> rect_of(const nlohmann::ordered_json& node) {
  auto rect = node.find("rect");
  if (rect == node.end() || !rect->is_object()) return std::nullopt;
  auto x = number_at(*rect, "x"), y = number_at(*rect, "y");
  auto width = number_at(*rect, "width"), height = number_at(*rect, "height");
  if (!x || !y || !width || !height) return std::nullopt;
  return LayoutRect{*x, *y, *width, *height};
}

// A window's place on the output that holds it; none for a workspace or where a number is missing.
std::optional<WindowPlace> place_of(const nlohmann::ordered_json& node,
                                    const nlohmann::ordered_json* output) {
  const auto type = text_at(node, "type");
  if (!output || (type != "con" && type != "floating_con")) return std::nullopt;
  auto window = rect_of(node);
  auto monitor = rect_of(*output);
  auto name = text_at(*output, "name");
  auto scale = number_at(*output, "scale");
  if (!window || !monitor || !name || !scale) return std::nullopt;
  return WindowPlace{.output = *name,
                     .window = *window,
                     .monitor = *monitor,
                     .scale = *scale,
                     .rotated = text_at(*output, "transform").value_or("normal") != "normal"};
}

FocusedWindow window_of(const nlohmann::ordered_json& node, const nlohmann::ordered_json* output) {
  FocusedWindow found;
  if (auto pid = node.find("pid"); pid != node.end() && pid->is_number_unsigned()) found.pid = *pid;
  if (auto app = text_at(node, "app_id")) {
    found.app_id = *app;
  } else if (auto props = node.find("window_properties"); props != node.end() && props->is_object()) {
    found.app_id = text_at(*props, "class").value_or("");
  }
  found.title = text_at(node, "name");
  found.place = place_of(node, output);
  return found;
}

// Depth-first over "nodes" and "floating_nodes", without recursion: a hostile tree may be deep.
// Each node travels with the output above it.
std::optional<FocusedWindow> find_focused(const nlohmann::ordered_json& root) {
  using Entry = std::pair<const nlohmann::ordered_json*, const nlohmann::ordered_json*>;
  std::vector<Entry> stack{{&root, nullptr}};
  while (!stack.empty()) {
    auto [node, output] = stack.back();
    stack.pop_back();
    if (!node->is_object()) continue;
    if (text_at(*node, "type") == "output") output = node;
    if (node->value("focused", false) == true) return window_of(*node, output);
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (auto children = node->find(key); children != node->end() && children->is_array()) {
        for (const auto& child : *children) stack.emplace_back(&child, output);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FocusedWindow> focused_in_tree(std::string_view tree_json) {
  auto tree = util::parse_bounded_json(tree_json);
  if (tree.value.is_discarded()) return std::nullopt;
  return find_focused(tree.value);
}

std::optional<FocusedWindow> ask_sway_for_focus(const std::string& socket_path) {
  IpcSocket socket(socket_path);
  if (!socket.valid()) return std::nullopt;
  auto tree = sway_request(socket, kGetTree);
  if (!tree) return std::nullopt;
  return focused_in_tree(*tree);
}

}  // namespace platform::wlroots
