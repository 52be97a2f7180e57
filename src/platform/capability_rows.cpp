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

// How privacy mode's shot of the front window is had on this desktop; nothing to request.
CapabilityRow window_shots_row(WindowShotKind kind) {
  CapabilityRow row{
      .key = "window_shots",
      .label = "Window screenshots",
      .description = "In Privacy mode a screenshot holds the window in front, not the whole screen.",
      .state = CapabilityState::granted,
      .required = false,  // nothing the person can do: no start-up notice
      .can_request = false,
      .can_open_settings = false};
  switch (kind) {
    case WindowShotKind::own_picture:
      row.reason = "own_picture";
      break;
    case WindowShotKind::checked_crop:
      row.reason = "checked_crop";
      break;
    case WindowShotKind::crop_sees_windows_only:
      row.reason = "crop_sees_windows_only";
      break;
    case WindowShotKind::none:
      row.state = CapabilityState::unavailable;
      row.reason = "none";
      break;
  }
  return row;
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
  if (wanted.screenshots && wanted.window_shots) rows.push_back(window_shots_row(probes.window_shot_kind()));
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
