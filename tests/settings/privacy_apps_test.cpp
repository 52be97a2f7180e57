#include "settings/privacy_apps.h"

#include <gtest/gtest.h>

#include <set>

TEST(PrivacyApps, CategoriesInTableOrder) {
  const std::pair<std::string_view, std::size_t> expected[] = {
      {"Chat", 20}, {"Security", 21}, {"Work", 10}, {"Mail", 9}};
  ASSERT_EQ(settings::DEFAULT_PRIVACY_APPS.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(settings::DEFAULT_PRIVACY_APPS[i].key, expected[i].first);
    EXPECT_EQ(settings::DEFAULT_PRIVACY_APPS[i].apps.size(), expected[i].second) << expected[i].first;
  }
}

TEST(PrivacyApps, FlatListIsEveryCategoryInOrderWithoutRepeats) {
  auto flat = settings::default_privacy_apps_flat();
  ASSERT_EQ(flat.size(), 60u);
  EXPECT_EQ(flat.front(), "Zalo");
  EXPECT_EQ(flat[20], "1Password");  // first of "Security"
  EXPECT_EQ(flat[41], "Slack");      // first of "Work"
  EXPECT_EQ(flat[51], "Mail");       // first of "Mail"
  EXPECT_EQ(flat.back(), "Airmail");
  EXPECT_EQ(std::set<std::string>(flat.begin(), flat.end()).size(), flat.size());
}
