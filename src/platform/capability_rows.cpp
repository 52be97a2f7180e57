#include "platform/capability_rows.h"

namespace platform {

nlohmann::ordered_json to_json(const CapabilityRow& row) {
  nlohmann::ordered_json out;
  out["key"] = row.key;
  out["label"] = row.label;
  out["description"] = row.description;
  out["state"] = row.granted ? "granted" : "denied";
  out["required"] = row.required;
  out["can_request"] = row.can_request;
  out["can_open_settings"] = row.can_open_settings;
  return out;
}

std::vector<CapabilityRow> capability_rows(bool screenshots_wanted, Probes& probes) {
  if (!screenshots_wanted) return {};
  return {CapabilityRow{.key = "screen_recording",
                        .label = "Screen Recording",
                        .description = "Lets the app capture periodic screenshots.",
                        .granted = probes.screen_capture_allowed()}};
}

}  // namespace platform
