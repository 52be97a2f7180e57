#pragma once
// The capture rules: what the user's consent covers and what the recorders may record, decided from
// the effective settings and the workspace policy status that belongs to them. The recorders, the
// commands and the page's consent notices all ask here, so each rule has one reading.
//
// The rules differ on purpose in one place: before onboarding, "wanted" (what the Permissions
// screen asks the system for) follows the switch alone, while "may record" is always false.
#include "settings/settings.h"
#include "storage/policy.h"

namespace settings {

// A managed, non-family policy decides the capture switches; otherwise the local settings do.
inline bool policy_decides_capture(const storage::CaptureManaged& status) {
  return status.managed && !status.family;
}

// Whether the user's own consent covers screenshots. Consent version 0 predates the question and
// keeps screenshots on; version 1 asked one question for both; later versions ask separately.
inline bool screenshots_consented(const Settings& s) {
  const auto version = s.capture_consent_version;
  return s.screenshot_consented || version == 0 || (version == 1 && s.consented);
}

// Whether the user's own consent covers key counts: only the combined consent of version 1.
inline bool key_counts_consented(const Settings& s) {
  return s.capture_consent_version == 1 && s.consented;
}

// Whether the recorders may take screenshots.
inline bool may_take_screenshots(const Settings& s, const storage::CaptureManaged& status) {
  if (!s.onboarding_completed) return false;
  if (policy_decides_capture(status)) return status.require_screenshots && s.screenshot_consented;
  return s.capture_screenshots && screenshots_consented(s);
}

// Whether the recorders may count key presses.
inline bool may_count_keys(const Settings& s, const storage::CaptureManaged& status) {
  if (!s.onboarding_completed) return false;
  if (policy_decides_capture(status)) return status.require_activity_counts && s.activity_counts_consented;
  return s.count_keystrokes && key_counts_consented(s);
}

// Whether the recorders may record the browser's pages themselves.
inline bool may_record_browser(const Settings& s, const storage::CaptureManaged& status) {
  if (!s.onboarding_completed) return false;
  if (policy_decides_capture(status)) return status.require_browser_urls && s.workspace_browser_consented;
  return s.native_browser_tracking;
}

// Whether browser visits keep only their domain.
inline bool records_domain_only(const Settings& s, const storage::CaptureManaged& status) {
  return policy_decides_capture(status) ? status.browser_domain_only : s.domain_only;
}

// Whether screenshots are wanted, so that the system's screen-capture permission is asked for: the
// switch (in a task-timer workspace, the policy's requirement) unless consent has been withheld
// after onboarding.
inline bool screenshots_wanted(const Settings& s, const storage::CaptureManaged& status,
                               bool task_timer_workspace) {
  const bool switched_on = task_timer_workspace ? status.require_screenshots : s.capture_screenshots;
  return switched_on && (!s.onboarding_completed || screenshots_consented(s));
}

// Whether key counts are wanted, so that the system's means of counting them is asked for: the
// switch, in a task-timer workspace the policy's requirement.
inline bool key_counts_wanted(const Settings& s, const storage::CaptureManaged& status,
                              bool task_timer_workspace) {
  return task_timer_workspace ? status.require_activity_counts : s.count_keystrokes;
}

// The page's notice that key counts wait for a consent the user was never asked for.
inline bool key_counts_need_consent(const Settings& s) {
  return s.capture_consent_version == 0 && s.count_keystrokes;
}

// The page's notice that the user declined both screenshots and key counts when asked.
inline bool capture_declined(const Settings& s) {
  return s.capture_consent_version > 0 && !s.consented && !s.screenshot_consented;
}

}  // namespace settings
