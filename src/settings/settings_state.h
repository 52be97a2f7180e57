#pragma once
// SettingsState: the local settings in memory together with the workspace policy last applied,
// tagged with the identity epoch it belongs to. `effective` lays that policy over the settings,
// `policy_status` condenses it for the interface, and `apply_policy` brings a new policy into force
// in the recorders (settings::apply_settings).
//
// Created once at start-up and shared as std::shared_ptr. Locks: `settings` and the policy lock are
// never held together; both come after the session lock and before TrackerControl's locks.
// `refresh_lock` makes workspace policy refreshes run one at a time; nothing else takes it.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "settings/settings.h"
#include "storage/policy.h"
#include "trackers/tracker_control.h"
#include "util/guarded.h"

namespace settings {

class SettingsState {
 public:
  SettingsState(std::filesystem::path path, Settings loaded)
      : settings(std::move(loaded)), path_(std::move(path)) {}
  SettingsState(const SettingsState&) = delete;
  SettingsState& operator=(const SettingsState&) = delete;

  // Where the settings commands save ("<app data>/settings.json").
  const std::filesystem::path& path() const { return path_; }
  // A copy of the local settings.
  Settings local() const { return *settings.lock(); }

  // The local settings with the policy of `epoch` laid over them (if one is stored for it).
  Settings effective(std::uint64_t epoch) const;
  // The status of the policy of `epoch`, else the unmanaged status.
  storage::CaptureManaged policy_status(std::uint64_t epoch) const;
  // Stores the policy for `epoch` and applies the effective settings to the tracker; false (and
  // nothing done) when the same policy is already stored for that epoch. Run it inside
  // AuthState::when_current(epoch, ...).
  bool apply_policy(std::uint64_t epoch, storage::Policy policy, trackers::TrackerControl& tracker);

  // The local settings as last saved; savers hold this lock across settings::save.
  mutable util::Guarded<Settings> settings;
  mutable std::mutex refresh_lock;

 private:
  using StoredPolicy = std::optional<std::pair<std::uint64_t, storage::Policy>>;

  const std::filesystem::path path_;
  mutable util::Guarded<StoredPolicy> policy_;
};

// Writes the capture switches and thresholds of `s` (effective settings) into the tracker's
// settings snapshot and the key-count gate. `status` is the policy status belonging to `s`.
void apply_settings(const Settings& s, trackers::TrackerControl& tracker,
                    const storage::CaptureManaged& status);

}  // namespace settings
