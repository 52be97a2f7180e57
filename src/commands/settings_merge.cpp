#include "commands/settings_merge.h"

namespace commands {

settings::Settings merge_sent_settings(const settings::Settings& old, settings::Settings sent,
                                       const SaveMode& mode) {
  sent.locale = old.locale;
  sent.device_id = old.device_id;
  if (!(mode.personal && sent.local_only)) sent.screenshot_interval_s = old.screenshot_interval_s;

  if (mode.non_family_workspace) {
    sent.idle_threshold_s = old.idle_threshold_s;
    sent.screenshot_retention_days = old.screenshot_retention_days;
    sent.screenshot_mode = old.screenshot_mode;
    sent.screenshot_skip_apps = old.screenshot_skip_apps;
    sent.capture_screenshots = old.capture_screenshots;
    sent.count_keystrokes = old.count_keystrokes;
    sent.native_browser_tracking = old.native_browser_tracking;
    sent.domain_only = old.domain_only;
    sent.screenshot_consented = sent.screenshot_consented || old.screenshot_consented;
    sent.activity_counts_consented = sent.activity_counts_consented || old.activity_counts_consented;
    sent.workspace_browser_consented = sent.workspace_browser_consented || old.workspace_browser_consented;
  } else if (mode.policy.managed && !(mode.policy.family && mode.policy.allow_employee_override)) {
    sent.idle_threshold_s = old.idle_threshold_s;
    sent.screenshot_retention_days = old.screenshot_retention_days;
    sent.screenshot_mode = old.screenshot_mode;
    sent.screenshot_skip_apps = old.screenshot_skip_apps;
  }
  return sent;
}

}  // namespace commands
