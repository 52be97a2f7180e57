#pragma once
// Feedback and in-app messages: sending feedback (signed in or not), reading the replies to one's
// own feedback, and fetching and answering the messages the service publishes.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_feedback_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
