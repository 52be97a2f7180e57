#pragma once
// What every desktop backend answers the same way: the desktop's settings program for a pane, and
// Chrome's status by detection.
#include "platform/probes.h"

namespace platform {

// Starts the settings program of the desktop named by XDG_CURRENT_DESKTOP at the pane.
util::Status open_current_desktop_settings(SettingsPane pane);

// Chrome's status from the launcher on PATH and the process table (ORVALUNE_PROC_ROOT when set to
// an absolute path, so tests see a table of their own).
BrowserAutomationState detected_chrome_status();

}  // namespace platform
