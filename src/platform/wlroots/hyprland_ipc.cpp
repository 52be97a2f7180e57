#include "platform/wlroots/hyprland_ipc.h"

#include <cstdlib>

#include "platform/wlroots/ipc_json.h"
#include "platform/wlroots/ipc_socket.h"
#include "util/bounded_json.h"

namespace platform::wlroots {
namespace {

constexpr std::size_t kMaxAnswerBytes = 4u << 20;  // a few KB per monitor or window

std::optional<std::string> hyprland_request(const std::string& socket_path, std::string_view command) {
  IpcSocket socket(socket_path);
  if (!socket.valid() || !socket.send_all(command)) return std::nullopt;
  return socket.receive_to_end(kMaxAnswerBytes);
}

const nlohmann::ordered_json* monitor_with_id(const nlohmann::ordered_json& monitors, double id) {
  if (!monitors.is_array()) return nullptr;
  for (const auto& monitor : monitors) {
    if (number_at(monitor, "id") == id) return &monitor;
  }
  return nullptr;
}

// Hyprland gives a monitor's size in its mode's pixels and its position in the layout.
std::optional<WindowPlace> place_on(const nlohmann::ordered_json& window,
                                    const nlohmann::ordered_json& monitor) {
  auto at = pair_at(window, "at"), size = pair_at(window, "size");
  auto name = text_at(monitor, "name");
  auto x = number_at(monitor, "x"), y = number_at(monitor, "y");
  auto width = number_at(monitor, "width"), height = number_at(monitor, "height");
  auto scale = number_at(monitor, "scale");
  if (!at || !size || !name || !x || !y || !width || !height || !scale || !(*scale > 0)) return std::nullopt;
  return WindowPlace{.output = *name,
                     .window = {at->first, at->second, size->first, size->second},
                     .monitor = {*x, *y, *width / *scale, *height / *scale},
                     .scale = *scale,
                     .rotated = number_at(monitor, "transform").value_or(0) != 0};
}

}  // namespace

std::string hyprland_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* signature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE");
  if (!runtime || *runtime != '/' || !signature || !*signature) return "";
  const std::string_view name(signature);
  if (name.find('/') != std::string_view::npos || name == "." || name == "..") return "";
  return std::string(runtime) + "/hypr/" + std::string(name) + "/.socket.sock";
}

std::optional<FocusedWindow> active_in(std::string_view active_window_json, std::string_view monitors_json) {
  auto window = util::parse_bounded_json(active_window_json);
  auto monitors = util::parse_bounded_json(monitors_json);
  if (window.value.is_discarded() || monitors.value.is_discarded()) return std::nullopt;
  auto app = text_at(window.value, "class");
  if (!app) return std::nullopt;  // "{}": no window is active
  FocusedWindow found{.app_id = *app, .title = text_at(window.value, "title")};
  if (auto pid = number_at(window.value, "pid"); pid && *pid > 0 && *pid < 4294967296.0) {
    found.pid = static_cast<std::uint64_t>(*pid);
  }
  if (auto id = number_at(window.value, "monitor")) {
    if (const auto* monitor = monitor_with_id(monitors.value, *id))
      found.place = place_on(window.value, *monitor);
  }
  return found;
}

std::optional<FocusedWindow> ask_hyprland_for_focus(const std::string& socket_path) {
  auto window = hyprland_request(socket_path, "j/activewindow");
  if (!window) return std::nullopt;
  auto monitors = hyprland_request(socket_path, "j/monitors");
  if (!monitors) return std::nullopt;
  return active_in(*window, *monitors);
}

}  // namespace platform::wlroots
