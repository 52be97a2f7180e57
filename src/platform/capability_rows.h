#pragma once
// The system permissions the recorders need, as the permissions screen lists them. On X11 only
// screen capture counts, and the display server always grants it; a Wayland session adds its own
// rows (shell extensions, key counts that no compositor gives).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/capability_row.h"
#include "platform/probes.h"

namespace platform {

nlohmann::ordered_json to_json(const CapabilityRow& row);

// What the capture settings ask of the desktop.
struct CaptureWanted {
  bool screenshots = false;
  bool window_shots = false;  // screenshots in privacy mode: the front window alone
  bool key_counts = false;
};

// The screen-capture row when screenshots are wanted, the window-shot row when privacy mode wants
// window shots that the desktop cannot cut, the key-count row when key counts are wanted but the
// session cannot give them, then the session's own rows. Only reads states.
std::vector<CapabilityRow> capability_rows(const CaptureWanted& wanted, Probes& probes);

}  // namespace platform
