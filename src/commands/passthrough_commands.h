#pragma once
// work_request and billing_request: the work and billing screens' requests, confined to their area
// of the service's API and forwarded as the signed-in user.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_passthrough_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
