#pragma once
// SettingsState: the local settings in memory together with the workspace policy last stored,
// tagged with the identity epoch it belongs to. `effective` lays that policy over the settings and
// `policy_status` condenses it for the interface; the recorders bring it into force
// (trackers::apply_policy).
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
  // Stores the policy for `epoch`; false (and nothing stored) when the same policy is already
  // stored for that epoch.
  bool store_policy(std::uint64_t epoch, storage::Policy policy);

  // The local settings as last saved; savers hold this lock across settings::save.
  mutable util::Guarded<Settings> settings;
  mutable std::mutex refresh_lock;

 private:
  using StoredPolicy = std::optional<std::pair<std::uint64_t, storage::Policy>>;

  const std::filesystem::path path_;
  mutable util::Guarded<StoredPolicy> policy_;
};

}  // namespace settings
