#include "integration/signed_in_app.h"

namespace integration {
namespace {

constexpr const char* kPath = "/v1/public/screenshot-privacy-apps";

class PrivacyCommand : public SignedInApp {
 protected:
  void expect_built_in() {
    const json list = value("privacy_apps");
    ASSERT_EQ(list.size(), 4u);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"Chat", 20}, {"Security", 21}, {"Work", 10}, {"Mail", 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(list[i]["key"], expected[i].first);
      EXPECT_EQ(list[i]["apps"].size(), expected[i].second);
    }
  }
};

TEST_F(PrivacyCommand, TheServiceListIsPassedThroughWithoutBearer) {
  const json categories = {{{"key", "Chat"}, {"apps", json::array()}},
                           {{"apps", {"B", "A", "A"}}, {"key", "Z"}}};
  service.respond_once("GET", kPath, FakeResponse::json(200, {{"categories", categories}, {"x", 1}}));
  start("a0", service.base_url() + "//");
  EXPECT_EQ(value("privacy_apps").dump(), R"([{"key":"Chat","apps":[]},{"key":"Z","apps":["B","A","A"]}])");
  const auto request = only_request();
  EXPECT_EQ(request.path, kPath);
  EXPECT_FALSE(request.header("authorization"));
}

TEST_F(PrivacyCommand, AnyFailureOrAnEmptyListGivesTheBuiltInList) {
  const std::vector<FakeResponse> answers = {
      FakeResponse::json(200, {{"categories", json::array()}}),
      FakeResponse::json(200, json::object()),
      FakeResponse::json(200, {{"categories", {{{"key", "Chat"}}}}}),
      FakeResponse::text(200, "nope"),
      FakeResponse::text(401, ""),
      FakeResponse::text(404, ""),
      FakeResponse::text(500, ""),
      FakeResponse::dropped(),
  };
  for (const auto& answer : answers) service.respond_once("GET", kPath, answer);
  start();
  for (std::size_t i = 0; i < answers.size(); ++i) expect_built_in();
  EXPECT_TRUE(service.requests("POST", "/v1/auth/refresh").empty());
}

}  // namespace
}  // namespace integration
