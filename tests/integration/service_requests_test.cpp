// The authenticated request every service command shares, seen through admin_businesses.
#include "integration/signed_in_app.h"

namespace integration {
namespace {

const json kOneBusiness = {{"businesses", {{{"id", "b1"}, {"name", "Acme"}, {"kind", "team"}}}}};

class ServiceRequests : public SignedInApp {
 protected:
  void script_refresh(FakeResponse answer) {
    service.respond_once("POST", "/v1/auth/refresh", std::move(answer));
  }
};

TEST_F(ServiceRequests, WithoutASessionNothingIsSent) {
  start(std::nullopt);
  EXPECT_EQ(error("admin_businesses"), "not logged in");
  EXPECT_EQ(error("admin_roster", {{"businessId", "b"}, {"day", "d"}, {"timezone", "UTC"}, {"dayStart", 0}}),
            "not logged in");
  EXPECT_TRUE(sent().empty());
}

TEST_F(ServiceRequests, A401IsRefreshedOnceAndTheSecondAnswerDecides) {
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::json(401, {{"error", "expired"}}));
  script_refresh(FakeResponse::json(200, {{"access_token", "a1"}, {"refresh_token", "r1"}}));
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::json(200, kOneBusiness));
  start();

  EXPECT_EQ(value("admin_businesses"), kOneBusiness["businesses"]);
  auto all = sent();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].header("authorization"), "Bearer a0");
  EXPECT_EQ(all[1].path, "/v1/auth/refresh");
  EXPECT_EQ(all[1].json(), (nlohmann::json{{"refresh_token", "r0"}}));
  EXPECT_EQ(all[2].header("authorization"), "Bearer a1");

  // The refreshed token is kept for the next command.
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::json(200, kOneBusiness));
  value("admin_businesses");
  EXPECT_EQ(sent().back().header("authorization"), "Bearer a1");
}

TEST_F(ServiceRequests, TwoRefusalsInARowGiveThe401TextAfterOneRefresh) {
  service.respond_always("GET", "/v1/businesses/mine", FakeResponse::text(401, ""));
  script_refresh(FakeResponse::json(200, {{"access_token", "a1"}, {"refresh_token", "r1"}}));
  start();
  EXPECT_EQ(error("admin_businesses"), "backend returned 401 Unauthorized");
  EXPECT_EQ(service.requests("POST", "/v1/auth/refresh").size(), 1u);
  EXPECT_EQ(service.requests("GET", "/v1/businesses/mine").size(), 2u);
}

TEST_F(ServiceRequests, ARefusedRefreshSignsOutAndSendsNoSecondAttempt) {
  service.respond_always("GET", "/v1/businesses/mine", FakeResponse::text(401, ""));
  script_refresh(FakeResponse::text(401, ""));
  start();
  EXPECT_EQ(error("admin_businesses"), "session expired, please sign in again");
  EXPECT_EQ(service.requests("GET", "/v1/businesses/mine").size(), 1u);
  EXPECT_EQ(value("current_session"), nullptr);
  EXPECT_EQ(error("admin_businesses"), "not logged in");
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ServiceRequests, StatusTextsMarkOnlyPermanentRefusalsAsRejected) {
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  const std::vector<Case> cases = {
      {403, R"({"error":"forbidden"})", R"(rejected: backend returned 403 Forbidden: {"error":"forbidden"})"},
      {409, "", "rejected: backend returned 409 Conflict"},
      {408, "", "backend returned 408 Request Timeout"},
      {429, "slow down", "backend returned 429 Too Many Requests: slow down"},
      {500, "", "backend returned 500 Internal Server Error"},
      {503, "", "backend returned 503 Service Unavailable"},
  };
  for (const auto& c : cases)
    service.respond_once("GET", "/v1/businesses/mine", FakeResponse::text(c.status, c.body));
  start();
  for (const auto& c : cases) EXPECT_EQ(error("admin_businesses"), c.text) << c.status;
  EXPECT_TRUE(service.requests("POST", "/v1/auth/refresh").empty());
}

TEST_F(ServiceRequests, AnAnswerThatIsNotTheRecordNamesTheUrl) {
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::json(200, {{"items", json::array()}}));
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::text(204, ""));
  start();
  const std::string text = "error decoding response body for url (" + service.base_url() +
                           "/v1/businesses/mine?include_admins=true)";
  EXPECT_EQ(error("admin_businesses"), text);
  EXPECT_EQ(error("admin_businesses"), text);
}

TEST_F(ServiceRequests, TrailingSlashesOfTheBaseUrlAreDropped) {
  service.respond_once("GET", "/v1/businesses/mine",
                       FakeResponse::json(200, {{"businesses", json::array()}}));
  start("a0", service.base_url() + "//");
  EXPECT_EQ(value("admin_businesses"), json::array());
  EXPECT_EQ(only_request().path, "/v1/businesses/mine");
}

TEST_F(ServiceRequests, NoAnswerIsANetworkError) {
  service.respond_once("GET", "/v1/businesses/mine", FakeResponse::dropped());
  start();
  EXPECT_TRUE(error("admin_businesses").starts_with("network error: "));
  EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
}  // namespace integration
