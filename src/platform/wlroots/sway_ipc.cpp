#include "platform/wlroots/sway_ipc.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/wlroots/ipc_json.h"
#include "platform/wlroots/ipc_socket.h"
#include "platform/wlroots/window_cover.h"
#include "util/bounded_json.h"

namespace platform::wlroots {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kMaxTreeBytes = 64u << 20;  // a tree of thousands of windows is a few MB
constexpr std::size_t kHeaderSize = kMagic.size() + 8;

std::optional<std::string> sway_request(IpcSocket& socket, std::uint32_t type) {
  if (!send_sway_message(socket, type, "")) return std::nullopt;
  auto reply = receive_sway_message(socket);
  if (!reply || reply->type != type) return std::nullopt;
  return std::move(reply->payload);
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

bool has_children(const nlohmann::ordered_json& node) {
  for (const char* key : {"nodes", "floating_nodes"}) {
    if (auto children = node.find(key); children != node.end() && children->is_array() && !children->empty())
      return true;
  }
  return false;
}

// A node on the way down the tree, with the output above it and whether a floating or full-screen
// container holds it (its windows are drawn as that container is).
struct Visit {
  const nlohmann::ordered_json* node;
  const nlohmann::ordered_json* output = nullptr;
  bool floating = false;
  bool fullscreen = false;
};

// Depth-first over "nodes" and "floating_nodes", without recursion: a hostile tree may be deep.
// Collects the focused node and every other window sway draws (on a shown workspace, not a hidden
// tab, not behind a full-screen window: sway's "visible").
std::optional<FocusedWindow> find_focused(const nlohmann::ordered_json& root) {
  std::optional<FocusedWindow> focused;
  std::optional<ShownWindow> focused_shown;
  std::vector<ShownWindow> others;
  std::vector<Visit> stack{{&root}};
  while (!stack.empty()) {
    Visit visit = stack.back();
    stack.pop_back();
    const auto& node = *visit.node;
    if (!node.is_object()) continue;
    if (text_at(node, "type") == "output") visit.output = &node;
    visit.floating = visit.floating || text_at(node, "type") == "floating_con";
    visit.fullscreen = visit.fullscreen || number_at(node, "fullscreen_mode").value_or(0) != 0;
    const auto box = rect_of(node);
    const ShownWindow shown{
        .box = box.value_or(LayoutRect{}), .floating = visit.floating, .fullscreen = visit.fullscreen};
    if (flag_at(node, "focused") == true) {
      if (focused) return std::nullopt;  // two focused nodes: not a tree sway wrote
      focused = window_of(node, visit.output);
      if (box) focused_shown = shown;
    } else if (!has_children(node) &&
               (text_at(node, "type") == "con" || text_at(node, "type") == "floating_con") &&
               flag_at(node, "visible") != false) {
      // A window without a readable box counts as over everything.
      others.push_back(box ? shown : ShownWindow{{NAN, NAN, NAN, NAN}, true, true});
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (auto children = node.find(key); children != node.end() && children->is_array()) {
        const bool floating = visit.floating || std::string_view(key) == "floating_nodes";
        for (const auto& child : *children)
          stack.push_back({&child, visit.output, floating, visit.fullscreen});
      }
    }
  }
  if (focused && focused_shown) focused->covered = anything_over(*focused_shown, others);
  return focused;
}

}  // namespace

bool send_sway_message(IpcSocket& socket, std::uint32_t type, std::string_view payload) {
  std::array<char, kHeaderSize> header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::memcpy(header.data() + kMagic.size(), &length, 4);
  std::memcpy(header.data() + kMagic.size() + 4, &type, 4);
  return socket.send_all({header.data(), header.size()}) && socket.send_all(payload);
}

std::optional<SwayMessage> receive_sway_message(IpcSocket& socket) {
  std::array<char, kHeaderSize> header{};
  if (!socket.receive_exactly(header.data(), header.size())) return std::nullopt;
  std::uint32_t length = 0;
  SwayMessage message;
  std::memcpy(&length, header.data() + kMagic.size(), 4);
  std::memcpy(&message.type, header.data() + kMagic.size() + 4, 4);
  if (std::string_view(header.data(), kMagic.size()) != kMagic || length > kMaxTreeBytes) return std::nullopt;
  message.payload.resize(length);
  if (!socket.receive_exactly(message.payload.data(), message.payload.size())) return std::nullopt;
  return message;
}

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
