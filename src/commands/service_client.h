#pragma once
// The client of one command call that reaches the hosted service as the signed-in user: built on
// the configured base URL (never the URL stored in the session) and dropped when the call ends.
#include "commands/app_state.h"
#include "sync/backend_client.h"
#include "util/endpoint.h"

namespace commands {

inline syncing::BackendClient service_client(const AppState& state) {
  return syncing::BackendClient(util::backend_base_url(), state.auth);
}

}  // namespace commands
