#include "trackers/apply_settings.h"

#include <mutex>
#include <utility>

#include "settings/capture_rules.h"

namespace trackers {

void apply_settings(const settings::Settings& s, TrackerControl& tracker,
                    const storage::CaptureManaged& status) {
  std::lock_guard lock(tracker.update_lock);
  tracker.settings_seq.fetch_add(1);  // odd: a write is under way

  tracker.idle_threshold_s.store(s.idle_threshold_s);
  tracker.screenshot_interval_s.store(s.screenshot_interval_s);
  tracker.domain_only.store(settings::records_domain_only(s, status));

  const bool browser = settings::may_record_browser(s, status);
  // No visit from before a switch of native tracking is recorded.
  if (tracker.native_browser_tracking.exchange(browser) != browser)
    tracker.resume_floor.store(tracker.clock().now_unix() + 1);

  tracker.all_monitors.store(s.screenshot_mode == "full_screen" || s.screenshot_mode == "normal");
  tracker.set_skip_apps(s.screenshot_skip_apps);
  tracker.capture_screenshots.store(settings::may_take_screenshots(s, status));

  const bool keys = settings::may_count_keys(s, status);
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
