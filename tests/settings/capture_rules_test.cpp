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
  bool task_timer = false;  // a task-timer workspace, for "wanted"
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

// What the rules answer, as flags.
enum Answers : unsigned {
  kNothing = 0,
  kShots = 1 << 0,      // may take screenshots
  kKeys = 1 << 1,       // may count keys
  kBrowser = 1 << 2,    // may record the browser
  kWanted = 1 << 3,     // screenshots wanted (the Permissions rows)
  kKeyNotice = 1 << 4,  // key counts need consent
  kDeclined = 1 << 5,   // capture declined
};

struct Row {
  const char* name;
  Choices choices;
  CaptureManaged status;
  unsigned answers;
};

TEST(CaptureRules, EveryCombinationThatDecidesSomething) {
  const Choices all_consents{
      .screenshot_consent = true, .counts_consent = true, .browser_consent = true, .task_timer = true};
  Choices all_consents_switches_off = all_consents;
  all_consents_switches_off.screenshots_on = all_consents_switches_off.keys_on = false;
  Choices all_consents_not_onboarded = all_consents;
  all_consents_not_onboarded.onboarded = false;
  const Row rows[] = {
      {"v0: screenshots by the switch, keys wait", {.version = 0}, kLocalOnly, kShots | kWanted | kKeyNotice},
      {"v0, switches off", {.version = 0, .screenshots_on = false, .keys_on = false}, kLocalOnly, kNothing},
      {"v1 consented", {.consented = true}, kLocalOnly, kShots | kKeys | kWanted},
      {"v1 consented, keys off", {.consented = true, .keys_on = false}, kLocalOnly, kShots | kWanted},
      {"v1 declined both", {}, kLocalOnly, kDeclined},
      {"v1 screenshots only", {.screenshot_consent = true}, kLocalOnly, kShots | kWanted},
      {"v2 combined consent counts for nothing", {.version = 2, .consented = true}, kLocalOnly, kNothing},
      {"v2 screenshot consent", {.version = 2, .screenshot_consent = true}, kLocalOnly, kShots | kWanted},
      {"v2 declined", {.version = 2}, kLocalOnly, kDeclined},
      {"local browser switch",
       {.consented = true, .native_browser = true},
       kLocalOnly,
       kShots | kKeys | kBrowser | kWanted},
      {"not onboarded, v0", {.onboarded = false, .version = 0}, kLocalOnly, kWanted | kKeyNotice},
      {"not onboarded, declined: still wanted", {.onboarded = false}, kLocalOnly, kWanted | kDeclined},
      {"enforced, every consent", all_consents, kEnforcedPolicy, kShots | kKeys | kBrowser | kWanted},
      {"enforced, only the combined consent",
       {.consented = true, .native_browser = true, .task_timer = true},
       kEnforcedPolicy,
       kWanted},
      {"enforced, local switches off do not count", all_consents_switches_off, kEnforcedPolicy,
       kShots | kKeys | kBrowser | kWanted},
      {"enforced, declined", {.task_timer = true}, kEnforcedPolicy, kDeclined},
      {"enforced, not onboarded", all_consents_not_onboarded, kEnforcedPolicy, kWanted},
      {"managed, nothing required",
       {.consented = true, .screenshot_consent = true, .native_browser = true, .task_timer = true},
       kNothingRequired,
       kNothing},
      {"family follows the local choices",
       {.consented = true, .native_browser = true},
       kFamilyPolicy,
       kShots | kKeys | kBrowser | kWanted},
      {"family, declined", {.browser_consent = true}, kFamilyPolicy, kDeclined},
  };
  for (const auto& r : rows) {
    const Settings s = settings_of(r.choices);
    const auto has = [&r](unsigned answer) { return (r.answers & answer) != 0; };
    EXPECT_EQ(settings::may_take_screenshots(s, r.status), has(kShots)) << r.name;
    EXPECT_EQ(settings::may_count_keys(s, r.status), has(kKeys)) << r.name;
    EXPECT_EQ(settings::may_record_browser(s, r.status), has(kBrowser)) << r.name;
    EXPECT_EQ(settings::screenshots_wanted(s, r.status, r.choices.task_timer), has(kWanted)) << r.name;
    EXPECT_EQ(settings::key_counts_need_consent(s), has(kKeyNotice)) << r.name;
    EXPECT_EQ(settings::capture_declined(s), has(kDeclined)) << r.name;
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
