#pragma once
// The pop-ups of XWayland's X server over the front window. An X11 program's override-redirect
// windows (its menus, tooltips, its own notifications) are not in the compositor's window list or
// IPC, but XWayland's server lists them, at their place in the compositor's layout. Backend-internal;
// no X header.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/wlroots/window_place.h"

namespace platform::wlroots {

// Whether an Xwayland process under `proc_root` serves the X display `display` (":0"). Asked
// first, so that a look at the windows never starts an XWayland that the compositor starts on
// demand.
bool xwayland_serves(std::string_view display, const std::filesystem::path& proc_root);

// Whether a viewable override-redirect window of the XWayland at $DISPLAY overlaps `box` (XWayland's
// root is the compositor's layout); false where no XWayland runs, none where it runs but cannot be
// read. The X11 programs' own windows are the compositor's to judge: sway keeps those of a hidden
// workspace mapped where they were.
std::optional<bool> xwayland_pop_up_over(const LayoutRect& box);

}  // namespace platform::wlroots
