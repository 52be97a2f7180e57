#pragma once
// The interface names a Wayland compositor announces, read from its registry once.
#include <string>
#include <vector>

namespace platform::wayland {

// The globals of the compositor at $WAYLAND_DISPLAY; empty when it cannot be reached.
std::vector<std::string> compositor_globals();

}  // namespace platform::wayland
