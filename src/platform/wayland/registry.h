#pragma once
// The interface names a Wayland compositor announces, read from its registry once.
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {

// The globals of the compositor at $WAYLAND_DISPLAY; nullopt when it does not answer.
std::optional<std::vector<std::string>> compositor_globals();

}  // namespace platform::wayland
