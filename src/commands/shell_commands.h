#pragma once
// The commands the shell answers itself from shared state.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_shell_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
