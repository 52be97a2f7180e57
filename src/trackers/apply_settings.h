#pragma once
// Bringing settings into force in the recorders: the effective settings are written into
// TrackerControl's settings snapshot and the key-count gate, and a new workspace policy is stored
// in SettingsState and then applied the same way.
#include <cstdint>

#include "settings/settings.h"
#include "settings/settings_state.h"
#include "storage/policy.h"
#include "trackers/tracker_control.h"

namespace trackers {

// Writes the capture switches and thresholds of `s` (effective settings) into the tracker's
// settings snapshot and the key-count gate. `status` is the policy status belonging to `s`.
void apply_settings(const settings::Settings& s, TrackerControl& tracker,
                    const storage::CaptureManaged& status);

// Stores the policy for `epoch` in `settings` and applies the effective settings to the tracker;
// false (and nothing done) when the same policy is already stored for that epoch. Run it inside
// AuthState::when_current(epoch, ...).
bool apply_policy(settings::SettingsState& settings, std::uint64_t epoch, storage::Policy policy,
                  TrackerControl& tracker);

}  // namespace trackers
