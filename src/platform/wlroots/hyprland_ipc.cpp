#include "platform/wlroots/hyprland_ipc.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/wlroots/ipc_json.h"
#include "platform/wlroots/ipc_socket.h"
#include "platform/wlroots/window_cover.h"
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

bool fullscreen(const nlohmann::ordered_json& window) {
  // A flag in older releases, a mode (0 none, 1 maximised, 2 full screen) in newer ones.
  return flag_at(window, "fullscreen").value_or(false) || number_at(window, "fullscreen").value_or(0) != 0;
}

// A window whose floating is not told is taken as the case that refuses more: the others floating,
// the active one tiled.
ShownWindow shown(const nlohmann::ordered_json& window, bool floating_if_untold) {
  auto at = pair_at(window, "at"), size = pair_at(window, "size");
  const LayoutRect box = at && size ? LayoutRect{at->first, at->second, size->first, size->second}
                                    : LayoutRect{NAN, NAN, NAN, NAN};  // unreadable: over everything
  return {.box = box,
          .floating = flag_at(window, "floating").value_or(floating_if_untold),
          .fullscreen = fullscreen(window)};
}

std::optional<double> workspace_of(const nlohmann::ordered_json& holder, const char* key) {
  auto workspace = holder.is_object() ? holder.find(key) : holder.end();
  return workspace == holder.end() ? std::nullopt : number_at(*workspace, "id");
}

// Whether the client is drawn on the monitor where the active window is: its workspace, the
// special workspace shown over it, or pinned to every workspace. Where a monitor or workspace is
// not told, the client counts as shown.
bool shown_with(const nlohmann::ordered_json& client, const nlohmann::ordered_json& active,
                const nlohmann::ordered_json& monitor) {
  if (flag_at(client, "mapped") == false || flag_at(client, "hidden") == true) return false;
  const auto client_monitor = number_at(client, "monitor");
  if (client_monitor && client_monitor != number_at(active, "monitor")) return false;
  const auto workspace = workspace_of(client, "workspace");
  const auto active_workspace = workspace_of(active, "workspace");
  const auto special = workspace_of(monitor, "specialWorkspace");
  return !workspace || !active_workspace || workspace == active_workspace ||
         (special && *special != 0 && workspace == special) || flag_at(client, "pinned") == true;
}

// Whether another client may lie over the active window; none when the list is not a list.
std::optional<bool> covered(const nlohmann::ordered_json& active, const nlohmann::ordered_json& monitor,
                            const nlohmann::ordered_json& clients) {
  const auto address = text_at(active, "address");
  if (!clients.is_array() || !address) return std::nullopt;
  std::vector<ShownWindow> others;
  for (const auto& client : clients) {
    if (text_at(client, "address") != address && shown_with(client, active, monitor))
      others.push_back(shown(client, true));
  }
  return anything_over(shown(active, false), others);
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

std::string hyprland_event_socket_path(const std::string& socket_path) {
  const auto folder = socket_path.substr(0, socket_path.rfind('/') + 1);
  return folder + ".socket2.sock";
}

std::optional<FocusedWindow> active_in(std::string_view active_window_json, std::string_view monitors_json,
                                       std::string_view clients_json) {
  auto window = util::parse_bounded_json(active_window_json);
  auto monitors = util::parse_bounded_json(monitors_json);
  auto clients = util::parse_bounded_json(clients_json);
  if (window.value.is_discarded() || monitors.value.is_discarded()) return std::nullopt;
  auto app = text_at(window.value, "class");
  if (!app) return std::nullopt;  // "{}": no window is active
  FocusedWindow found{.app_id = *app, .title = text_at(window.value, "title")};
  if (auto pid = number_at(window.value, "pid"); pid && *pid > 0 && *pid < 4294967296.0) {
    found.pid = static_cast<std::uint64_t>(*pid);
  }
  if (auto id = number_at(window.value, "monitor")) {
    if (const auto* monitor = monitor_with_id(monitors.value, *id)) {
      found.place = place_on(window.value, *monitor);
      if (!clients.value.is_discarded()) found.covered = covered(window.value, *monitor, clients.value);
    }
  }
  return found;
}

std::optional<FocusedWindow> ask_hyprland_for_focus(const std::string& socket_path) {
  auto window = hyprland_request(socket_path, "j/activewindow");
  if (!window) return std::nullopt;
  auto monitors = hyprland_request(socket_path, "j/monitors");
  if (!monitors) return std::nullopt;
  auto clients = hyprland_request(socket_path, "j/clients");
  return active_in(*window, *monitors, clients.value_or(""));
}

}  // namespace platform::wlroots
