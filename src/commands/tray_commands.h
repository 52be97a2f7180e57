#pragma once
// The tray's operations and the small status commands: show_main_window, tracking_state,
// set_in_setup, set_paused, set_tray_tasks, sync_status, track_event, is_paused, capture_now.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_tray_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
