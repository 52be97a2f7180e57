#include "settings/settings_state.h"

#include <gtest/gtest.h>

#include "util/record_codec.h"

namespace {

using settings::Settings;
using settings::SettingsState;
using storage::CaptureManaged;
using storage::Policy;
using trackers::KeyCountGate;

constexpr std::int64_t kNow = 1'700'000'000;

Settings local_settings() {
  Settings s;
  s.idle_threshold_s = 90;
  s.screenshot_interval_s = 600;
  s.screenshot_retention_days = 14;
  s.screenshot_mode = "normal";
  s.screenshot_skip_apps = {"Mine"};
  s.onboarding_completed = true;
  return s;
}

Policy full_policy(std::optional<std::string> kind = "team", bool allow_override = false) {
  return {.managed = true,
          .allow_employee_override = allow_override,
          .screenshot_interval_s = 2,
          .idle_threshold_s = 0,
          .screenshot_retention_days = 7,
          .kind = std::move(kind),
          .screenshot_mode = "privacy",
          .screenshot_skip_apps = std::vector<std::string>{"Vault"}};
}

class SettingsStateTest : public ::testing::Test {
 protected:
  util::FakeClock clock_{kNow * 1000};
  KeyCountGate gate_{clock_};
  trackers::TrackerControl tracker_{{.clock = &clock_, .key_gate = &gate_}};
  SettingsState state_{"/nonexistent/settings.json", local_settings()};
};

TEST_F(SettingsStateTest, NothingLaidOverWithoutAPolicyOfThatEpoch) {
  EXPECT_EQ(state_.effective(0), local_settings());
  EXPECT_EQ(state_.policy_status(0), CaptureManaged::unmanaged());
  EXPECT_EQ(util::record::encode(state_.policy_status(0)),
            R"({"managed":false,"allow_employee_override":false,"family":false,"screenshot_interval_s":null,)"
            R"("require_screenshots":false,"require_browser_urls":false,"require_activity_counts":false,)"
            R"("browser_domain_only":false})");

  ASSERT_TRUE(state_.apply_policy(3, full_policy(), tracker_));
  EXPECT_EQ(state_.effective(4), local_settings());
  EXPECT_EQ(state_.policy_status(4), CaptureManaged::unmanaged());
}

TEST_F(SettingsStateTest, EffectiveSettingsUnderAPolicy) {
  auto laid = [&](Policy policy) {
    EXPECT_TRUE(state_.apply_policy(1, std::move(policy), tracker_));
    return state_.effective(1);
  };
  auto expect_all_from_policy = [](const Settings& s, std::uint64_t interval) {
    EXPECT_EQ(s.screenshot_interval_s, interval);
    EXPECT_EQ(s.idle_threshold_s, 0u);  // taken unchanged, no bounds
    EXPECT_EQ(s.screenshot_retention_days, 7u);
    EXPECT_EQ(s.screenshot_mode, "privacy");
    EXPECT_EQ(s.screenshot_skip_apps, std::vector<std::string>{"Vault"});
  };

  expect_all_from_policy(laid(full_policy("team")), 5);
  expect_all_from_policy(laid(full_policy("family")), 5);
  expect_all_from_policy(laid(full_policy("Family", true)), 5);  // not exactly "family"

  // A family member allowed to override keeps everything but the interval.
  auto own = laid(full_policy("family", true));
  auto expected = local_settings();
  expected.screenshot_interval_s = 5;
  EXPECT_EQ(own, expected);

  // An unmanaged policy lays nothing over the settings.
  auto unmanaged = full_policy();
  unmanaged.managed = false;
  EXPECT_EQ(laid(unmanaged), local_settings());

  // Absent fields and an interval of 0 keep the local values.
  EXPECT_EQ(laid(Policy{.managed = true, .screenshot_interval_s = 0}), local_settings());
  auto interval_only = local_settings();
  interval_only.screenshot_interval_s = 6;
  EXPECT_EQ(laid(Policy{.managed = true, .screenshot_interval_s = 6}), interval_only);
}

TEST_F(SettingsStateTest, PolicyStatusOfTheStoredPolicy) {
  auto status = [&](Policy policy) {
    EXPECT_TRUE(state_.apply_policy(7, std::move(policy), tracker_));
    return state_.policy_status(7);
  };
  EXPECT_EQ(status(Policy{.managed = false}), (CaptureManaged{.browser_domain_only = true}));
  EXPECT_EQ(
      status(Policy{.managed = true,
                    .screenshot_interval_s = 600,
                    .kind = "family",
                    .require_activity_counts = true,
                    .browser_domain_only = false}),
      (CaptureManaged{
          .managed = true, .family = true, .screenshot_interval_s = 600, .require_activity_counts = true}));
}

TEST_F(SettingsStateTest, ApplyPolicyOnlyWhenSomethingChanged) {
  tracker_.policy_stamp_epoch = 1;
  tracker_.policy_confirmed_at = kNow;
  ASSERT_TRUE(state_.apply_policy(1, full_policy(), tracker_));
  EXPECT_EQ(tracker_.policy_confirmed_at, kNow);  // same epoch: the confirmation stands
  auto seq = tracker_.settings_seq.load();
  EXPECT_EQ(seq % 2, 0u);

  EXPECT_FALSE(state_.apply_policy(1, full_policy(), tracker_));
  EXPECT_EQ(tracker_.settings_seq, seq);

  // A new identity's policy is not fresh until a fetch confirms it.
  ASSERT_TRUE(state_.apply_policy(2, full_policy(), tracker_));
  EXPECT_EQ(tracker_.policy_stamp_epoch, 2u);
  EXPECT_EQ(tracker_.policy_confirmed_at, 0);
  EXPECT_EQ(tracker_.settings_seq, seq + 2);
  EXPECT_EQ(tracker_.screenshot_interval_s, 5u);
  EXPECT_EQ(tracker_.skip_apps(), std::vector<std::string>{"Vault"});
}

// The capture switches, one row per combination worth telling apart.
TEST_F(SettingsStateTest, CaptureSwitches) {
  const CaptureManaged enforced{.managed = true,
                                .require_screenshots = true,
                                .require_browser_urls = true,
                                .require_activity_counts = true,
                                .browser_domain_only = true};
  CaptureManaged family_status = enforced;
  family_status.family = true;
  struct Case {
    const char* name;
    CaptureManaged status;
    std::function<void(Settings&)> edit;
    bool screenshots, keys, browser, domain_only;
  };
  auto consent_all = [](Settings& s) {
    s.screenshot_consented = s.activity_counts_consented = s.workspace_browser_consented = true;
  };
  const Case cases[] = {
      {"enforced, consented", enforced, consent_all, true, true, true, true},
      {"enforced, no consent", enforced,
       [](Settings& s) {
         s.consented = s.count_keystrokes = s.native_browser_tracking = true;
         s.capture_consent_version = 1;
       },
       false, false, false, true},
      {"enforced, nothing required", CaptureManaged{.managed = true},
       [&](Settings& s) {
         consent_all(s);
         s.native_browser_tracking = s.domain_only = true;
       },
       false, false, false, false},
      {"family follows local v0", family_status,
       [&](Settings& s) {
         consent_all(s);
         s.consented = true;
         s.domain_only = true;
       },
       true, false, false, true},
      {"local v0", CaptureManaged{},
       [](Settings& s) {
         s.consented = true;
         s.native_browser_tracking = true;
       },
       true, false, true, false},
      {"local v0, screenshots off", CaptureManaged{}, [](Settings& s) { s.capture_screenshots = false; },
       false, false, false, false},
      {"local v1, consented", CaptureManaged{},
       [](Settings& s) {
         s.capture_consent_version = 1;
         s.consented = true;
       },
       true, true, false, false},
      {"local v1, not consented", CaptureManaged{}, [](Settings& s) { s.capture_consent_version = 1; }, false,
       false, false, false},
      {"local v1, screenshot consent only", CaptureManaged{},
       [](Settings& s) {
         s.capture_consent_version = 1;
         s.screenshot_consented = true;
       },
       true, false, false, false},
      {"local v2", CaptureManaged{},
       [](Settings& s) {
         s.capture_consent_version = 2;
         s.consented = true;
       },
       false, false, false, false},
      {"local v2, screenshot consent", CaptureManaged{},
       [](Settings& s) {
         s.capture_consent_version = 2;
         s.consented = s.screenshot_consented = true;
       },
       true, false, false, false},
      {"not onboarded", enforced,
       [&](Settings& s) {
         consent_all(s);
         s.onboarding_completed = false;
       },
       false, false, false, true},
  };
  for (const auto& c : cases) {
    Settings s = local_settings();
    c.edit(s);
    settings::apply_settings(s, tracker_, c.status);
    EXPECT_EQ(tracker_.capture_screenshots, c.screenshots) << c.name;
    EXPECT_EQ(tracker_.count_keystrokes, c.keys) << c.name;
    EXPECT_EQ((gate_.gate() & KeyCountGate::kEnabledBit) != 0, c.keys) << c.name;
    EXPECT_EQ(tracker_.native_browser_tracking, c.browser) << c.name;
    EXPECT_EQ(tracker_.domain_only, c.domain_only) << c.name;
    // Written whatever the switches say.
    EXPECT_EQ(tracker_.idle_threshold_s, 90u) << c.name;
    EXPECT_EQ(tracker_.screenshot_interval_s, 600u) << c.name;
    EXPECT_EQ(tracker_.skip_apps(), std::vector<std::string>{"Mine"}) << c.name;
    EXPECT_EQ(tracker_.settings_seq % 2, 0u) << c.name;
  }
}

TEST_F(SettingsStateTest, ScreenshotModeAndBrowserResumeFloor) {
  for (auto [mode, all] : {std::pair{"full_screen", true},
                           {"normal", true},
                           {"privacy", false},
                           {"Normal", false},
                           {"", false}}) {
    Settings s = local_settings();
    s.screenshot_mode = mode;
    settings::apply_settings(s, tracker_, {});
    EXPECT_EQ(tracker_.all_monitors, all) << mode;
  }

  tracker_.resume_floor = 5;
  Settings s = local_settings();
  s.native_browser_tracking = true;
  clock_.advance(std::chrono::seconds(30));
  settings::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, kNow + 31);

  tracker_.resume_floor = 5;
  settings::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, 5) << "the same value again leaves the floor alone";
  s.native_browser_tracking = false;
  settings::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, kNow + 31) << "switching off moves it too";
}

}  // namespace
