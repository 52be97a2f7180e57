#include "trackers/apply_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/settings_fixtures.h"

namespace {

using settings::Settings;
using settings::SettingsState;
using storage::CaptureManaged;
using storage::Policy;
using trackers::KeyCountGate;

constexpr std::int64_t kNow = 1'700'000'000;

using support::full_policy;
using support::local_settings;

class ApplySettingsTest : public ::testing::Test {
 protected:
  bool apply_policy(std::uint64_t epoch, Policy policy) {
    return trackers::apply_policy(state_, epoch, std::move(policy), tracker_);
  }

  util::FakeClock clock_{kNow * 1000};
  KeyCountGate gate_{clock_};
  trackers::TrackerControl tracker_{{.clock = &clock_, .key_gate = &gate_}};
  SettingsState state_{"/nonexistent/settings.json", local_settings()};
};

TEST_F(ApplySettingsTest, ApplyPolicyOnlyWhenSomethingChanged) {
  tracker_.policy_stamp_epoch = 1;
  tracker_.policy_confirmed_at = kNow;
  ASSERT_TRUE(apply_policy(1, full_policy()));
  EXPECT_EQ(tracker_.policy_confirmed_at, kNow);  // same epoch: the confirmation stands
  auto seq = tracker_.settings_seq.load();
  EXPECT_EQ(seq % 2, 0u);

  EXPECT_FALSE(apply_policy(1, full_policy()));
  EXPECT_EQ(tracker_.settings_seq, seq);

  // A new identity's policy is not fresh until a fetch confirms it.
  ASSERT_TRUE(apply_policy(2, full_policy()));
  EXPECT_EQ(tracker_.policy_stamp_epoch, 2u);
  EXPECT_EQ(tracker_.policy_confirmed_at, 0);
  EXPECT_EQ(tracker_.settings_seq, seq + 2);
  EXPECT_EQ(tracker_.screenshot_interval_s, 5u);
  EXPECT_EQ(tracker_.skip_apps(), std::vector<std::string>{"Vault"});
}

// The capture switches, one row per combination worth telling apart.
TEST_F(ApplySettingsTest, CaptureSwitches) {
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
    trackers::apply_settings(s, tracker_, c.status);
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

TEST_F(ApplySettingsTest, ScreenshotModeAndBrowserResumeFloor) {
  for (auto [mode, all] : {std::pair{"full_screen", true},
                           {"normal", true},
                           {"privacy", false},
                           {"Normal", false},
                           {"", false}}) {
    Settings s = local_settings();
    s.screenshot_mode = mode;
    trackers::apply_settings(s, tracker_, {});
    EXPECT_EQ(tracker_.all_monitors, all) << mode;
  }

  tracker_.resume_floor = 5;
  Settings s = local_settings();
  s.native_browser_tracking = true;
  clock_.advance(std::chrono::seconds(30));
  trackers::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, kNow + 31);

  tracker_.resume_floor = 5;
  trackers::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, 5) << "the same value again leaves the floor alone";
  s.native_browser_tracking = false;
  trackers::apply_settings(s, tracker_, {});
  EXPECT_EQ(tracker_.resume_floor, kNow + 31) << "switching off moves it too";
}

}  // namespace
