#include "settings/settings_state.h"

#include <algorithm>

namespace settings {
namespace {

constexpr std::uint64_t kMinScreenshotIntervalS = 5;

// A managed, non-family policy decides the capture switches; otherwise the local settings do.
bool enforced(const storage::CaptureManaged& status) {
  return status.managed && !status.family;
}

void lay_policy_over(Settings& s, const storage::Policy& policy) {
  if (!policy.managed) return;
  if (policy.screenshot_interval_s && *policy.screenshot_interval_s != 0)
    s.screenshot_interval_s = std::max(*policy.screenshot_interval_s, kMinScreenshotIntervalS);
  // A family member allowed to override keeps their own thresholds and privacy choices.
  if (policy.is_family() && policy.allow_employee_override) return;
  if (policy.idle_threshold_s) s.idle_threshold_s = *policy.idle_threshold_s;
  if (policy.screenshot_retention_days) s.screenshot_retention_days = *policy.screenshot_retention_days;
  if (policy.screenshot_mode) s.screenshot_mode = *policy.screenshot_mode;
  if (policy.screenshot_skip_apps) s.screenshot_skip_apps = *policy.screenshot_skip_apps;
}

}  // namespace

Settings SettingsState::effective(std::uint64_t epoch) const {
  Settings out = local();
  auto stored = policy_.lock();
  if (*stored && (*stored)->first == epoch) lay_policy_over(out, (*stored)->second);
  return out;
}

storage::CaptureManaged SettingsState::policy_status(std::uint64_t epoch) const {
  auto stored = policy_.lock();
  if (*stored && (*stored)->first == epoch) return (*stored)->second.status();
  return storage::CaptureManaged::unmanaged();
}

bool SettingsState::apply_policy(std::uint64_t epoch, storage::Policy policy,
                                 trackers::TrackerControl& tracker) {
  {
    auto stored = policy_.lock();
    if (*stored && (*stored)->first == epoch && (*stored)->second == policy) return false;
    *stored = std::pair{epoch, std::move(policy)};
  }
  // A policy applied for a new identity is not fresh until a fetch confirms it.
  if (tracker.policy_stamp_epoch.load() != epoch) tracker.policy_confirmed_at.store(0);
  apply_settings(effective(epoch), tracker, policy_status(epoch));
  tracker.policy_stamp_epoch.store(epoch);
  return true;
}

void apply_settings(const Settings& s, trackers::TrackerControl& tracker,
                    const storage::CaptureManaged& status) {
  const bool enforce = enforced(status);
  const bool onboarded = s.onboarding_completed;
  const auto v = s.capture_consent_version;

  std::lock_guard lock(tracker.update_lock);
  tracker.settings_seq.fetch_add(1);  // odd: a write is under way

  tracker.idle_threshold_s.store(s.idle_threshold_s);
  tracker.screenshot_interval_s.store(s.screenshot_interval_s);
  tracker.domain_only.store(enforce ? status.browser_domain_only : s.domain_only);

  bool browser = onboarded && (enforce ? status.require_browser_urls && s.workspace_browser_consented
                                       : s.native_browser_tracking);
  // No visit from before a switch of native tracking is recorded.
  if (tracker.native_browser_tracking.exchange(browser) != browser)
    tracker.resume_floor.store(tracker.clock().now_unix() + 1);

  tracker.all_monitors.store(s.screenshot_mode == "full_screen" || s.screenshot_mode == "normal");
  tracker.set_skip_apps(s.screenshot_skip_apps);

  bool screenshots =
      onboarded &&
      (enforce ? status.require_screenshots && s.screenshot_consented
               : s.capture_screenshots && (s.screenshot_consented || v == 0 || (v == 1 && s.consented)));
  tracker.capture_screenshots.store(screenshots);

  bool keys = onboarded && (enforce ? status.require_activity_counts && s.activity_counts_consented
                                    : v == 1 && s.count_keystrokes && s.consented);
  tracker.count_keystrokes.store(keys);
  tracker.key_gate().set(trackers::KeyCountGate::kEnabledBit, keys);

  tracker.settings_seq.fetch_add(1);  // even again
}

}  // namespace settings
