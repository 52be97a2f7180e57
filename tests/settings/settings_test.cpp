#include "settings/settings.h"

#include <gtest/gtest.h>

#include "settings/privacy_apps.h"

namespace {

using nlohmann::json;

const char* const kRequiredOnlyPolicy =
    R"({"theme":"Dark","idle_threshold_s":90,"screenshot_interval_s":120,"screenshot_retention_days":7,"domain_only":true})";

settings::Settings changed_settings() {
  settings::Settings s;
  s.theme = "Light";
  s.idle_threshold_s = 18446744073709551615u;
  s.screenshot_interval_s = 5;
  s.screenshot_retention_days = 0;
  s.domain_only = true;
  s.native_browser_tracking = true;
  s.hide_dock = true;
  s.capture_screenshots = false;
  s.screenshot_mode = "full_screen";
  s.screenshot_skip_apps = {"Ünïcode App", "Zoom"};
  s.count_keystrokes = false;
  s.consented = true;
  s.screenshot_consented = true;
  s.activity_counts_consented = true;
  s.workspace_browser_consented = true;
  s.capture_consent_version = 255;
  s.local_only = true;
  s.onboarding_completed = true;
  s.device_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  s.launch_on_login = false;
  s.launch_minimized = true;
  s.locale = "vi";
  return s;
}

}  // namespace

TEST(Settings, DefaultsAreTheTwentyTwoKeysInOrder) {
  auto expected = nlohmann::ordered_json::parse(R"({
    "theme": "system", "idle_threshold_s": 60, "screenshot_interval_s": 300,
    "screenshot_retention_days": 30, "domain_only": false, "native_browser_tracking": false,
    "hide_dock": false, "capture_screenshots": true, "screenshot_mode": "privacy",
    "screenshot_skip_apps": null, "count_keystrokes": true, "consented": false,
    "screenshot_consented": false, "activity_counts_consented": false,
    "workspace_browser_consented": false, "capture_consent_version": 0, "local_only": false,
    "onboarding_completed": false, "device_id": "", "launch_on_login": true,
    "launch_minimized": false, "locale": "en"})");
  expected["screenshot_skip_apps"] = settings::default_privacy_apps_flat();

  auto written = settings::settings_to_json(settings::Settings{});
  // dump() compares order and JSON types (integers stay integers) as well as values.
  EXPECT_EQ(written.dump(), expected.dump());
  EXPECT_EQ(written.size(), 22u);
}

TEST(Settings, RoundTripsEveryFieldThroughText) {
  auto original = changed_settings();
  auto read = settings::parse_settings(settings::settings_to_json(original).dump(2));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, original);
}

TEST(Settings, ObjectNeedsOnlyTheFiveLeadingKeys) {
  auto read = settings::parse_settings(kRequiredOnlyPolicy);
  ASSERT_TRUE(read) << read.error();
  settings::Settings expected;
  expected.theme = "Dark";
  expected.idle_threshold_s = 90;
  expected.screenshot_interval_s = 120;
  expected.screenshot_retention_days = 7;
  expected.domain_only = true;
  EXPECT_EQ(*read, expected);

  auto with_unknown = json::parse(kRequiredOnlyPolicy);
  with_unknown["future_key"] = {{"nested", true}};
  EXPECT_TRUE(settings::settings_from_json(with_unknown));
}

TEST(Settings, MissingRequiredKeyNamesIt) {
  for (const char* key :
       {"theme", "idle_threshold_s", "screenshot_interval_s", "screenshot_retention_days", "domain_only"}) {
    auto value = json::parse(kRequiredOnlyPolicy);
    value.erase(key);
    auto read = settings::settings_from_json(value);
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(read.error(), std::string("missing field `") + key + "`");
  }
}

TEST(Settings, StrictValueRules) {
  struct Case {
    const char* key;
    const char* value;  // JSON text, or null to accept
    const char* error;
  };
  const Case cases[] = {
      {"idle_threshold_s", "-1", "invalid value: integer `-1`, expected u64"},
      {"idle_threshold_s", "60.0", "invalid type: floating point `60.0`, expected u64"},
      {"idle_threshold_s", "6e1", "expected u64"},
      {"idle_threshold_s", "18446744073709551616", "expected u64"},
      {"idle_threshold_s", "\"60\"", "invalid type: string \"60\", expected u64"},
      {"idle_threshold_s", "-0", nullptr},
      {"capture_consent_version", "255", nullptr},
      {"capture_consent_version", "256", "invalid value: integer `256`, expected u8"},
      {"domain_only", "null", "invalid type: null, expected a boolean"},
      {"theme", "1", "invalid type: integer `1`, expected a string"},
      {"screenshot_skip_apps", "\"Zoom\"", "expected a sequence"},
      {"screenshot_skip_apps", "[\"Zoom\", 3]", "invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    // Spliced in as text, so the number is read exactly as written.
    auto value = json::parse(kRequiredOnlyPolicy);
    value.erase(c.key);
    auto text = value.dump();
    text.pop_back();
    auto read = settings::parse_settings(text + ",\"" + c.key + "\":" + c.value + "}");
    if (!c.error) {
      EXPECT_TRUE(read) << c.key << "=" << c.value << ": " << read.error();
    } else {
      ASSERT_FALSE(read) << c.key << "=" << c.value;
      EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
  }
}

TEST(Settings, RepeatedKnownKeyFailsButRepeatedUnknownKeyDoesNot) {
  std::string base = std::string(kRequiredOnlyPolicy);
  base.pop_back();
  auto repeated = settings::parse_settings(base + R"(,"theme":"Light"})");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error(), "duplicate field `theme`");

  EXPECT_TRUE(settings::parse_settings(base + R"(,"extra":1,"extra":2})"));
  // A nested object may repeat a settings key name without harm.
  EXPECT_TRUE(settings::parse_settings(base + R"(,"extra":{"theme":1,"theme":2}})"));
}

TEST(Settings, PositionalFormNeedsFiveToTwentyTwoValues) {
  auto four = settings::settings_from_json(json::parse(R"(["Dark", 90, 120, 7])"));
  ASSERT_FALSE(four);
  EXPECT_EQ(four.error(), "invalid length 4, expected struct Settings with 22 elements");

  auto five = settings::parse_settings(R"(["Dark", 90, 120, 7, true])");
  ASSERT_TRUE(five) << five.error();
  EXPECT_EQ(*five, *settings::parse_settings(kRequiredOnlyPolicy));

  json all = json::array();
  const auto ordered = settings::settings_to_json(changed_settings());
  for (const auto& value : ordered) all.push_back(json::parse(value.dump()));
  auto full = settings::settings_from_json(all);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(*full, changed_settings());

  all.push_back(true);
  EXPECT_FALSE(settings::settings_from_json(all));

  auto bad_element = settings::settings_from_json(json::parse(R"(["Dark", "90", 120, 7, true])"));
  EXPECT_FALSE(bad_element);
}

TEST(Settings, OtherTopLevelTypesExpectTheStruct) {
  for (const char* text : {"\"text\"", "7", "null", "true"}) {
    auto read = settings::parse_settings(text);
    ASSERT_FALSE(read) << text;
    EXPECT_NE(read.error().find(", expected struct Settings"), std::string::npos) << read.error();
  }
  auto broken = settings::parse_settings("{\"theme\": ");
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().starts_with("[json.exception")) << broken.error();
}
