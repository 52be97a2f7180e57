#pragma once
// The focused window's place from Hyprland's request socket
// ($XDG_RUNTIME_DIR/hypr/$HYPRLAND_INSTANCE_SIGNATURE/.socket.sock): "j/activewindow" tells the
// window's place in the layout, "j/monitors" each monitor's place and scale, "j/clients" the other windows
// that may lie over it. Backend-internal.
#include <optional>
#include <string>
#include <string_view>

#include "platform/wlroots/window_place.h"

namespace platform::wlroots {

// Empty where Hyprland does not run (or the signature is not a plain name).
std::string hyprland_socket_path();
// Its event socket beside the request socket at `socket_path`.
std::string hyprland_event_socket_path(const std::string& socket_path);

// The active window of the answers to "j/activewindow", "j/monitors" and "j/clients"; none when no
// window is active or the first two are not JSON. The place is none when its monitor is not among
// the monitors; `covered` is none when the client list is unreadable.
std::optional<FocusedWindow> active_in(std::string_view active_window_json, std::string_view monitors_json,
                                       std::string_view clients_json);

// Asks Hyprland at `socket_path`; none when it does not answer in time.
std::optional<FocusedWindow> ask_hyprland_for_focus(const std::string& socket_path);

}  // namespace platform::wlroots
