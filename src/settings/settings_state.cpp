#include "settings/settings_state.h"

#include <algorithm>

namespace settings {
namespace {

constexpr std::uint64_t kMinScreenshotIntervalS = 5;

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

bool SettingsState::store_policy(std::uint64_t epoch, storage::Policy policy) {
  auto stored = policy_.lock();
  if (*stored && (*stored)->first == epoch && (*stored)->second == policy) return false;
  *stored = std::pair{epoch, std::move(policy)};
  return true;
}

}  // namespace settings
