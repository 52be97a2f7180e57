#pragma once
// Sign-in, sign-out and the choice of the capture workspace: login, logout,
// select_capture_workspace, refresh_capture_workspaces, capture_storage_unavailable,
// recording_lost_at_quit and apply_org_policy.
#include "commands/app_state.h"
#include "commands/dispatcher.h"

namespace commands {

void register_session_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
