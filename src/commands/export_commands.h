#pragma once
// `export_csv` and `export_json`: the current capture's record over a range, written into a folder.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_export_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
