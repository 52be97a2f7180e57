#pragma once
// The refresh of the current workspace's capture policy from the service: fetched from
// "/v1/policy", laid over the settings and the capture switches, cached in "policy.json", its
// retention remembered, and the confirmation time stamped in TrackerControl (policy_is_fresh).
// A 403 takes the workspace out of the session. Without an expected epoch a failed fetch falls
// back to the policy in force or the cached copy, and a refresh within 5 s of the last
// confirmation sends nothing.
//
// Refreshes run one at a time (SettingsState::refresh_lock, held across the network wait); the
// writes of one identity run inside AuthState::when_current. Blocks the calling thread.
#include <cstdint>
#include <memory>
#include <optional>

#include "auth/auth_state.h"
#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "storage/policy.h"
#include "trackers/tracker_control.h"
#include "util/result.h"

namespace syncing {

struct PolicyRefresh {
  storage::CaptureManaged status;  // of the policy in force for the capture's epoch afterwards
  bool changed = false;            // this call brought something new into force
};

// `auth` is the session holder of `captures`. With `expected_epoch`, a capture of another epoch
// gives "capture workspace changed" and every failed fetch is returned as it is.
util::Result<PolicyRefresh> refresh_workspace_policy(settings::SettingsState& settings,
                                                     storage::CaptureStore& captures,
                                                     trackers::TrackerControl& tracker,
                                                     const std::shared_ptr<auth::AuthState>& auth,
                                                     std::optional<std::uint64_t> expected_epoch);

}  // namespace syncing
