#include "settings/capture_rules.h"

#include <gtest/gtest.h>

namespace {

using settings::Settings;
using storage::CaptureManaged;

// The settings the rules read; switches on, nothing consented, consent version 1.
struct Choices {
  bool onboarded = true;
  int version = 1;
  bool consented = false;
  bool screenshot_consent = false;
  bool counts_consent = false;
  bool browser_consent = false;
  bool screenshots_on = true;
  bool keys_on = true;
  bool native_browser = false;
};

Settings settings_of(const Choices& c) {
  Settings s;
  s.onboarding_completed = c.onboarded;
  s.capture_consent_version = static_cast<std::uint8_t>(c.version);
  s.consented = c.consented;
  s.screenshot_consented = c.screenshot_consent;
  s.activity_counts_consented = c.counts_consent;
  s.workspace_browser_consented = c.browser_consent;
  s.capture_screenshots = c.screenshots_on;
  s.count_keystrokes = c.keys_on;
  s.native_browser_tracking = c.native_browser;
  return s;
}

const CaptureManaged kLocalOnly{};
const CaptureManaged kEnforcedPolicy{.managed = true,
                                     .require_screenshots = true,
                                     .require_browser_urls = true,
                                     .require_activity_counts = true};
const CaptureManaged kNothingRequired{.managed = true};
const CaptureManaged kFamilyPolicy{.managed = true,
                                   .family = true,
                                   .require_screenshots = true,
                                   .require_browser_urls = true,
                                   .require_activity_counts = true};

struct Row {
  const char* name;
  Choices choices;
  CaptureManaged status;
  bool task_timer;  // a task-timer workspace, for "wanted"
  bool screenshots, keys, browser, wanted, keys_need_consent, declined;
};

TEST(CaptureRules, EveryCombinationThatDecidesSomething) {
  const Choices all_consents{.screenshot_consent = true, .counts_consent = true, .browser_consent = true};
  const Row rows[] = {
      // name, choices, status, task timer, screenshots, keys, browser, wanted, key notice, declined
      {"v0: screenshots by the switch, keys wait",
       {.version = 0},
       kLocalOnly,
       false,
       true,
       false,
       false,
       true,
       true,
       false},
      {"v0, switches off",
       {.version = 0, .screenshots_on = false, .keys_on = false},
       kLocalOnly,
       false,
       false,
       false,
       false,
       false,
       false,
       false},
      {"v1 consented", {.consented = true}, kLocalOnly, false, true, true, false, true, false, false},
      {"v1 consented, keys off",
       {.consented = true, .keys_on = false},
       kLocalOnly,
       false,
       true,
       false,
       false,
       true,
       false,
       false},
      {"v1 declined both", {}, kLocalOnly, false, false, false, false, false, false, true},
      {"v1 screenshots only",
       {.screenshot_consent = true},
       kLocalOnly,
       false,
       true,
       false,
       false,
       true,
       false,
       false},
      {"v2 combined consent counts for nothing",
       {.version = 2, .consented = true},
       kLocalOnly,
       false,
       false,
       false,
       false,
       false,
       false,
       false},
      {"v2 screenshot consent",
       {.version = 2, .screenshot_consent = true},
       kLocalOnly,
       false,
       true,
       false,
       false,
       true,
       false,
       false},
      {"v2 declined", {.version = 2}, kLocalOnly, false, false, false, false, false, false, true},
      {"local browser switch",
       {.consented = true, .native_browser = true},
       kLocalOnly,
       false,
       true,
       true,
       true,
       true,
       false,
       false},
      {"not onboarded, v0",
       {.onboarded = false, .version = 0},
       kLocalOnly,
       false,
       false,
       false,
       false,
       true,
       true,
       false},
      {"not onboarded, declined: still wanted",
       {.onboarded = false},
       kLocalOnly,
       false,
       false,
       false,
       false,
       true,
       false,
       true},
      {"enforced, every consent", all_consents, kEnforcedPolicy, true, true, true, true, true, false, false},
      {"enforced, only the combined consent",
       {.consented = true, .native_browser = true},
       kEnforcedPolicy,
       true,
       false,
       false,
       false,
       true,
       false,
       false},
      {"enforced, local switches off do not count",
       {.screenshot_consent = true,
        .counts_consent = true,
        .browser_consent = true,
        .screenshots_on = false,
        .keys_on = false},
       kEnforcedPolicy,
       true,
       true,
       true,
       true,
       true,
       false,
       false},
      {"enforced, declined", {}, kEnforcedPolicy, true, false, false, false, false, false, true},
      {"enforced, not onboarded",
       {.onboarded = false, .screenshot_consent = true, .counts_consent = true, .browser_consent = true},
       kEnforcedPolicy,
       true,
       false,
       false,
       false,
       true,
       false,
       false},
      {"managed, nothing required",
       {.consented = true, .screenshot_consent = true, .native_browser = true},
       kNothingRequired,
       true,
       false,
       false,
       false,
       false,
       false,
       false},
      {"family follows the local choices",
       {.consented = true, .native_browser = true},
       kFamilyPolicy,
       false,
       true,
       true,
       true,
       true,
       false,
       false},
      {"family, declined",
       {.browser_consent = true},
       kFamilyPolicy,
       false,
       false,
       false,
       false,
       false,
       false,
       true},
  };
  for (const auto& r : rows) {
    const Settings s = settings_of(r.choices);
    EXPECT_EQ(settings::may_take_screenshots(s, r.status), r.screenshots) << r.name;
    EXPECT_EQ(settings::may_count_keys(s, r.status), r.keys) << r.name;
    EXPECT_EQ(settings::may_record_browser(s, r.status), r.browser) << r.name;
    EXPECT_EQ(settings::screenshots_wanted(s, r.status, r.task_timer), r.wanted) << r.name;
    EXPECT_EQ(settings::key_counts_need_consent(s), r.keys_need_consent) << r.name;
    EXPECT_EQ(settings::capture_declined(s), r.declined) << r.name;
  }
}

TEST(CaptureRules, KeyCountsWantedFollowTheSwitchOrInATaskTimerWorkspaceThePolicy) {
  Settings off;
  off.count_keystrokes = false;
  EXPECT_FALSE(settings::key_counts_wanted(off, kEnforcedPolicy, false));
  EXPECT_TRUE(settings::key_counts_wanted(off, kEnforcedPolicy, true));
  EXPECT_TRUE(settings::key_counts_wanted(Settings{}, kLocalOnly, false));
  EXPECT_FALSE(settings::key_counts_wanted(Settings{}, kNothingRequired, true));
}

TEST(CaptureRules, DomainOnlyFollowsWhoeverDecidesCapture) {
  Settings s;
  s.domain_only = true;
  const CaptureManaged full_urls{.managed = true, .browser_domain_only = false};
  CaptureManaged family = full_urls;
  family.family = true;
  EXPECT_FALSE(settings::records_domain_only(s, full_urls));
  EXPECT_TRUE(settings::records_domain_only(s, family));
  EXPECT_TRUE(settings::records_domain_only(s, kLocalOnly));
}

}  // namespace
