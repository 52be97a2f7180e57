#pragma once
// The focused window's process id from sway's IPC socket ($SWAYSOCK): wlroots' window list does
// not carry pids, sway's layout tree does. Backend-internal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::wlroots {

struct FocusedProcess {
  std::string app_id;  // the Wayland app_id, else the X11 class
  std::uint64_t pid = 0;
};

// The focused window in a GET_TREE answer; none when nothing is focused or the text is not a tree.
std::optional<FocusedProcess> focused_in_tree(std::string_view tree_json);

// Asks sway at `socket_path`; none when it does not answer within a second.
std::optional<FocusedProcess> ask_sway_for_focus(const std::string& socket_path);

}  // namespace platform::wlroots
