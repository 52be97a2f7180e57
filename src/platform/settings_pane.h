#pragma once
// The desktop's own settings program in place of a system settings pane. No desktop exposes
// its settings as a URL that xdg-open could open, so the program is started directly.
#include <string>
#include <string_view>
#include <vector>

#include "platform/probes.h"
#include "util/result.h"

namespace platform {

// The commands to try, most specific first, for an XDG_CURRENT_DESKTOP value (a colon-separated
// list of desktop names); empty when the desktop has no known settings program.
std::vector<std::vector<std::string>> settings_commands(std::string_view current_desktop, SettingsPane pane);

// Starts the first command that can be started. Fails with "no settings application for this
// desktop", or with the last start error.
util::Status open_settings_pane(SettingsPane pane, std::string_view current_desktop,
                                std::string_view path_env);

}  // namespace platform
