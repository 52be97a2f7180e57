#pragma once
// The team administration commands: list, save and delete a business's teams, and list the people
// a team may hold.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_team_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
