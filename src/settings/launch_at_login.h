#pragma once
// Applies the `launch_on_login` choice to the desktop's autostart entry.
#include "platform/autostart.h"

namespace settings {

// Enables or disables launch at login; a failure is logged under "autostart" and not returned.
void apply_autostart(const platform::Autostart& autostart, bool enable);

}  // namespace settings
