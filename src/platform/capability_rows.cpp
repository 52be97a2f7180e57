#include "platform/capability_rows.h"

namespace platform {
namespace {

std::string_view state_name(CapabilityState state) {
  switch (state) {
    case CapabilityState::granted:
      return "granted";
    case CapabilityState::unavailable:
      return "unavailable";
    case CapabilityState::denied:
      break;
  }
  return "denied";
}

}  // namespace

nlohmann::ordered_json to_json(const CapabilityRow& row) {
  nlohmann::ordered_json out;
  out["key"] = row.key;
  out["label"] = row.label;
  out["description"] = row.description;
  out["state"] = state_name(row.state);
  out["required"] = row.required;
  out["can_request"] = row.can_request;
  out["can_open_settings"] = row.can_open_settings;
  if (!row.reason.empty()) out["reason"] = row.reason;
  if (!row.command.empty()) out["command"] = row.command;
  return out;
}

std::vector<CapabilityRow> capability_rows(const CaptureWanted& wanted, Probes& probes) {
  // A desktop no backend covers gets its one row: nothing there could be granted.
  if (!probes.desktop_supported()) return probes.session_rows();
  std::vector<CapabilityRow> rows;
  if (wanted.screenshots) {
    const auto status = probes.screen_capture_status();
    rows.push_back(CapabilityRow{.key = "screen_recording",
                                 .label = "Screen Recording",
                                 .description = "Lets the app capture periodic screenshots.",
                                 .state = status.allowed ? CapabilityState::granted : CapabilityState::denied,
                                 .can_request = status.can_request,
                                 .can_open_settings = status.can_open_settings,
                                 .reason = status.reason,
                                 .command = status.command});
  }
  if (wanted.screenshots && wanted.window_shots && !probes.window_capture_available()) {
    rows.push_back(CapabilityRow{.key = "window_shots",
                                 .label = "Window screenshots",
                                 .description =
                                     "Privacy mode captures only the window in front, and this desktop "
                                     "does not tell where that window is: no screenshots are taken in "
                                     "Privacy mode here. Normal mode captures every screen.",
                                 .state = CapabilityState::unavailable,
                                 .required = false,  // nothing the person can do: no start-up notice
                                 .can_request = false,
                                 .can_open_settings = false});
  }
  if (wanted.key_counts && !probes.key_counting_available()) {
    rows.push_back(CapabilityRow{.key = "keystrokes",
                                 .label = "Activity & keystroke counts",
                                 .description = "This desktop lets no application count key presses: "
                                                "key counts are unavailable. Time and windows are recorded.",
                                 .state = CapabilityState::unavailable,
                                 .required = false,  // nothing the person can do: no start-up notice
                                 .can_request = false,
                                 .can_open_settings = false,
                                 .reason = "wayland"});
  }
  for (auto& row : probes.session_rows()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace platform
