#pragma once
// privacy_apps: the service's list of privacy-app categories, or the built-in one whenever that
// list cannot be had or is empty. Needs no sign-in and never fails.
#include <vector>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "sync/records/auth_records.h"

namespace commands {

std::vector<records::PrivacyAppCategory> fetch_privacy_apps_or_baked();

void register_privacy_commands(Dispatcher& dispatcher, const AppState& state);

}  // namespace commands
