#pragma once
// Settings, permission and browser-automation commands: `set_settings`, `set_locale`,
// `permissions_status`, `open_permission_settings`, `open_browser_automation_settings`,
// `request_browser_automation` and `native_browser_status`.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_settings_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
