#include "trackers/apply_settings.h"

#include <mutex>
#include <utility>

namespace trackers {
namespace {

// A managed, non-family policy decides the capture switches; otherwise the local settings do.
bool enforced(const storage::CaptureManaged& status) {
  return status.managed && !status.family;
}

}  // namespace

void apply_settings(const settings::Settings& s, TrackerControl& tracker,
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
  tracker.key_gate().set(KeyCountGate::kEnabledBit, keys);

  tracker.settings_seq.fetch_add(1);  // even again
}

bool apply_policy(settings::SettingsState& settings, std::uint64_t epoch, storage::Policy policy,
                  TrackerControl& tracker) {
  if (!settings.store_policy(epoch, std::move(policy))) return false;
  // A policy applied for a new identity is not fresh until a fetch confirms it.
  if (tracker.policy_stamp_epoch.load() != epoch) tracker.policy_confirmed_at.store(0);
  apply_settings(settings.effective(epoch), tracker, settings.policy_status(epoch));
  tracker.policy_stamp_epoch.store(epoch);
  return true;
}

}  // namespace trackers
