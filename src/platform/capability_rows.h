#pragma once
// The system permissions the recorders need, as the permissions screen lists them. On X11 only
// screen capture counts, and the display server always grants it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/probes.h"

namespace platform {

struct CapabilityRow {
  std::string key;
  std::string label;
  std::string description;
  bool granted = false;  // serialised as "granted" or "denied"
  bool required = true;
  bool can_request = true;
  bool can_open_settings = true;

  friend bool operator==(const CapabilityRow&, const CapabilityRow&) = default;
};

nlohmann::ordered_json to_json(const CapabilityRow& row);

// The screen-capture row when screenshots are wanted, else nothing. Only reads the permission.
std::vector<CapabilityRow> capability_rows(bool screenshots_wanted, Probes& probes);

}  // namespace platform
