#include "platform/desktop_defaults.h"

#include <cstdlib>

#include "platform/chrome_detection.h"
#include "platform/path_lookup.h"
#include "platform/settings_pane.h"

namespace platform {

util::Status open_current_desktop_settings(SettingsPane pane) {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return open_settings_pane(pane, desktop ? desktop : "", process_path());
}

BrowserAutomationState detected_chrome_status() {
  const char* proc_root = std::getenv("ORVALUNE_PROC_ROOT");
  return chrome_status(process_path(), proc_root && *proc_root == '/' ? proc_root : "/proc");
}

}  // namespace platform
