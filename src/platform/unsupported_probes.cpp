#include "platform/unsupported_probes.h"

#include "platform/desktop_defaults.h"

namespace platform {

std::vector<CapabilityRow> UnsupportedDesktopProbes::session_rows() {
  return {CapabilityRow{.key = "desktop",
                        .label = "Desktop support",
                        .description = "Recording on this Wayland desktop (" + desktop_ +
                                       ") is not supported yet: nothing is recorded.",
                        .state = CapabilityState::unavailable,
                        .required = false,
                        .can_request = false,
                        .can_open_settings = false,
                        .reason = "unsupported"}};
}

util::Status UnsupportedDesktopProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState UnsupportedDesktopProbes::browser_automation_status(bool) {
  return detected_chrome_status();
}

}  // namespace platform
