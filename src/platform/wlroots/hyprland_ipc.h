#pragma once
// The focused window's place from Hyprland's request socket
// ($XDG_RUNTIME_DIR/hypr/$HYPRLAND_INSTANCE_SIGNATURE/.socket.sock): "j/activewindow" tells the
// window's place in the layout, "j/monitors" each monitor's place and scale. Backend-internal.
#include <optional>
#include <string>
#include <string_view>

#include "platform/wlroots/window_place.h"

namespace platform::wlroots {

// Empty where Hyprland does not run (or the signature is not a plain name).
std::string hyprland_socket_path();

// The active window of the two answers; none when no window is active or an answer is not JSON.
// The place is none when its monitor is not among the monitors.
std::optional<FocusedWindow> active_in(std::string_view active_window_json, std::string_view monitors_json);

// Asks Hyprland at `socket_path`; none when it does not answer in time.
std::optional<FocusedWindow> ask_hyprland_for_focus(const std::string& socket_path);

}  // namespace platform::wlroots
