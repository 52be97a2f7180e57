#pragma once
// Settings and a workspace policy that differ from each other in every captured value, for tests
// of how the two are merged and applied.
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "storage/policy.h"

namespace support {

inline settings::Settings local_settings() {
  settings::Settings s;
  s.idle_threshold_s = 90;
  s.screenshot_interval_s = 600;
  s.screenshot_retention_days = 14;
  s.screenshot_mode = "normal";
  s.screenshot_skip_apps = {"Mine"};
  s.onboarding_completed = true;
  return s;
}

inline storage::Policy full_policy(std::optional<std::string> kind = "team", bool allow_override = false) {
  return {.managed = true,
          .allow_employee_override = allow_override,
          .screenshot_interval_s = 2,
          .idle_threshold_s = 0,
          .screenshot_retention_days = 7,
          .kind = std::move(kind),
          .screenshot_mode = "privacy",
          .screenshot_skip_apps = std::vector<std::string>{"Vault"}};
}

}  // namespace support
