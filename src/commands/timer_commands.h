#pragma once
// The task timer commands: check_timer_start_permissions, start_task_capture, stop_task_capture.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_timer_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
