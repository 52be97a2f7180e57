#pragma once
// The focused window from sway's IPC socket ($SWAYSOCK): wlroots' window list carries neither pids
// nor places, sway's layout tree does. Backend-internal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wlroots/window_place.h"

namespace platform::wlroots {

class IpcSocket;

// One message of sway's IPC: "i3-ipc", the payload's length and the type, then the payload.
struct SwayMessage {
  std::uint32_t type = 0;
  std::string payload;
};
bool send_sway_message(IpcSocket& socket, std::uint32_t type, std::string_view payload);
// None on a short read, a foreign header or a payload past 64 MB.
std::optional<SwayMessage> receive_sway_message(IpcSocket& socket);

// The focused node in a GET_TREE answer, with its place where it is a window on an output; none
// when nothing is focused or the text is not a tree.
std::optional<FocusedWindow> focused_in_tree(std::string_view tree_json);

// Asks sway at `socket_path`; none when it does not answer in time.
std::optional<FocusedWindow> ask_sway_for_focus(const std::string& socket_path);

}  // namespace platform::wlroots
