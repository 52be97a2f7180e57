#include "settings/settings_state.h"

#include <gtest/gtest.h>

#include "util/record_codec.h"

#include "support/settings_fixtures.h"

namespace {

using settings::Settings;
using settings::SettingsState;
using storage::CaptureManaged;
using storage::Policy;

using support::full_policy;
using support::local_settings;

class SettingsStateTest : public ::testing::Test {
 protected:
  SettingsState state_{"/nonexistent/settings.json", local_settings()};
};

TEST_F(SettingsStateTest, NothingLaidOverWithoutAPolicyOfThatEpoch) {
  EXPECT_EQ(state_.effective(0), local_settings());
  EXPECT_EQ(state_.policy_status(0), CaptureManaged::unmanaged());
  EXPECT_EQ(util::record::encode(state_.policy_status(0)),
            R"({"managed":false,"allow_employee_override":false,"family":false,"screenshot_interval_s":null,)"
            R"("require_screenshots":false,"require_browser_urls":false,"require_activity_counts":false,)"
            R"("browser_domain_only":false})");

  ASSERT_TRUE(state_.store_policy(3, full_policy()));
  EXPECT_EQ(state_.effective(4), local_settings());
  EXPECT_EQ(state_.policy_status(4), CaptureManaged::unmanaged());
}

TEST_F(SettingsStateTest, EffectiveSettingsUnderAPolicy) {
  auto laid = [&](Policy policy) {
    EXPECT_TRUE(state_.store_policy(1, std::move(policy)));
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
    EXPECT_TRUE(state_.store_policy(7, std::move(policy)));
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

}  // namespace
