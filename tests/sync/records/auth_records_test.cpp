#include "sync/records/auth_records.h"

#include <gtest/gtest.h>

namespace {

using namespace records;
using util::record::decode;
using util::record::encode;

TEST(AuthRecords, WritesRequestsCompactly) {
  EXPECT_EQ(encode(LoginReq{"a@b.c", "p\"w"}), R"({"email":"a@b.c","password":"p\"w"})");
  EXPECT_EQ(encode(LoginReq{"a@b.c", "pw", "biz"}),
            R"({"email":"a@b.c","password":"pw","business_id":"biz"})");
  EXPECT_EQ(encode(RefreshReq{"r1"}), R"({"refresh_token":"r1"})");
  EXPECT_EQ(encode(std::vector<PrivacyAppCategory>{{"Chat", {"Slack", "Signal"}}, {"Mail", {}}}),
            R"([{"key":"Chat","apps":["Slack","Signal"]},{"key":"Mail","apps":[]}])");
}

TEST(AuthRecords, ReadsLoginAnswer) {
  auto full = decode<LoginResp>(
      R"({"tokens": {"access_token": "a", "refresh_token": "r", "expires_in": 900},
          "user": {"id": "u1", "email": "e", "username": "n", "display_name": "D", "account_type": "business"},
          "business_id": "b1", "extra": 1})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->tokens.access_token, "a");
  EXPECT_EQ(full->tokens.refresh_token, "r");
  ASSERT_TRUE(full->user);
  EXPECT_EQ(full->user->account_type, "business");
  EXPECT_EQ(full->business_id, "b1");

  for (const char* text : {R"({"tokens": {"access_token": "a", "refresh_token": "r"}})",
                           R"({"tokens": {"access_token": "a", "refresh_token": "r"}, "user": null,
                               "business_id": null})"}) {
    auto bare = decode<LoginResp>(text);
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_FALSE(bare->user);
    EXPECT_FALSE(bare->business_id);
  }

  auto only_id =
      decode<LoginResp>(R"({"tokens": {"access_token": "a", "refresh_token": "r"}, "user": {"id": "u"}})");
  ASSERT_TRUE(only_id && only_id->user);
  EXPECT_EQ(only_id->user->id, "u");
  EXPECT_EQ(only_id->user->email + only_id->user->username + only_id->user->display_name +
                only_id->user->account_type,
            "");
}

TEST(AuthRecords, RefusesUndecodableAnswers) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"user": {"id": "u"}})", "missing field `tokens` at line 1 column 21"},
      {R"({"tokens": {"access_token": "a"}})", "missing field `refresh_token` at line 1 column 32"},
      {R"({"tokens": {"access_token": "a", "refresh_token": "r"}, "user": {"id": "u", "email": null}})",
       "invalid type: null, expected a string at line 1 column 89"},
      {R"({"tokens": {"access_token": "a", "refresh_token": "r"}, "user": {}})",
       "missing field `id` at line 1 column 66"},
      {R"({"tokens": "a"})", R"(invalid type: string "a", expected struct TokenResp at line 1 column 14)"},
      {R"({"tokens": {"access_token": "a", "refresh_token": "r"}, "user": 5})",
       "invalid type: integer `5`, expected struct LoginUser at line 1 column 65"},
      {R"([])", "invalid length 0, expected struct LoginResp with 3 elements at line 1 column 2"},
      {R"(true)", "invalid type: boolean `true`, expected struct LoginResp at line 1 column 4"},
  };
  for (const auto& [text, expected] : cases) {
    auto result = decode<LoginResp>(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), expected);
  }
  EXPECT_FALSE(decode<TokenResp>(R"({"access_token": "a", "refresh_token": null})"));
}

TEST(AuthRecords, ReadsPrivacyApps) {
  auto list = decode<PrivacyAppsResp>(R"({"categories": [{"key": "Chat", "apps": ["Slack"], "icon": "x"}]})");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(list->categories, (std::vector<PrivacyAppCategory>{{"Chat", {"Slack"}}}));
  EXPECT_TRUE(decode<PrivacyAppsResp>(R"({"categories": []})")->categories.empty());

  auto without_apps = decode<PrivacyAppsResp>(R"({"categories": [{"key": "Chat"}]})");
  ASSERT_FALSE(without_apps);
  EXPECT_EQ(without_apps.error(), "missing field `apps` at line 1 column 31");
  auto not_a_category = decode<PrivacyAppsResp>(R"({"categories": ["Chat"]})");
  ASSERT_FALSE(not_a_category);
  EXPECT_EQ(not_a_category.error(),
            R"(invalid type: string "Chat", expected struct PrivacyAppCategory at line 1 column 22)");
  EXPECT_FALSE(decode<PrivacyAppsResp>(R"({})"));
  EXPECT_FALSE(decode<PrivacyAppsResp>(R"({"categories": null})"));
}

}  // namespace
