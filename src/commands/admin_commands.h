#pragma once
// The employee administration commands: the businesses an owner or admin manages, and creating,
// changing and removing employee accounts. The service decides who may do what.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_admin_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
