#pragma once
// The user's local settings record: the contents of "settings.json", also read and written whole
// by the interface. Field order is the key order of every JSON form and the element order of the
// positional form.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/privacy_apps.h"
#include "util/result.h"

namespace settings {

inline std::string default_screenshot_mode() {
  return "privacy";
}
inline std::string default_locale() {
  return "en";
}

// A value-initialised record holds every default.
struct Settings {
  std::string theme = "system";
  std::uint64_t idle_threshold_s = 60;
  std::uint64_t screenshot_interval_s = 300;
  std::uint64_t screenshot_retention_days = 30;
  bool domain_only = false;
  bool native_browser_tracking = false;
  bool hide_dock = false;
  bool capture_screenshots = true;
  std::string screenshot_mode = default_screenshot_mode();
  std::vector<std::string> screenshot_skip_apps = default_privacy_apps_flat();
  bool count_keystrokes = true;
  bool consented = false;
  bool screenshot_consented = false;
  bool activity_counts_consented = false;
  bool workspace_browser_consented = false;
  std::uint8_t capture_consent_version = 0;
  bool local_only = false;
  bool onboarding_completed = false;
  std::string device_id;
  bool launch_on_login = true;
  bool launch_minimized = false;
  std::string locale = default_locale();

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The 22 keys in field order.
nlohmann::ordered_json settings_to_json(const Settings& settings);

// Reads the object form (the first five keys required, the rest defaulted, unknown keys ignored)
// or the positional form (an array of at least five and at most 22 values). Any wrong type or
// out-of-range number fails the whole read.
util::Result<Settings> settings_from_json(const nlohmann::json& value);
// As settings_from_json, from text; a top-level key given twice also fails.
util::Result<Settings> parse_settings(std::string_view text);

}  // namespace settings
