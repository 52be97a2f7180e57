#include <gtest/gtest.h>

#include "client_fixture.h"
#include "sync/backend_client.h"

using support::FakeResponse;
using support::RecordedRequest;
using testing_client::ClientFixture;

namespace {

// Not HTTP: a transport failure that libcurl does not retry on a fresh connection.

using Workspaces = std::vector<auth::Workspace>;

const nlohmann::json kOwned = {
    {"businesses", {{{"id", "o1"}, {"name", "Mine"}, {"kind", "family"}}, {{"id", "o2"}, {"name", "Bare"}}}}};
const Workspaces kOwnedWorkspaces = {{"o1", "Mine", "family", "owner"}, {"o2", "Bare", "", "owner"}};

struct DiscoveryTest : ClientFixture, ::testing::Test {
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& request : service.requests()) out.push_back(request.method + " " + request.path);
    return out;
  }
};

}  // namespace

TEST_F(DiscoveryTest, MembershipsAnswerEndsTheSearch) {
  service.respond_once(
      "GET", "/v1/memberships",
      FakeResponse::json(200, {{"workspaces",
                                {{{"id", "b1"}, {"name", "Acme"}, {"kind", "team"}, {"role", "member"}},
                                 {{"id", "b2"}, {"name", "Home"}, {"kind", "family"}, {"role", "admin"}}}},
                               {"extra", 1}}));
  service.respond_once("GET", "/v1/memberships",
                       FakeResponse::json(200, {{"workspaces", nlohmann::json::array()}}));
  auto client = this->client();

  auto found = client.workspaces_with_token("given");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->workspaces,
            (Workspaces{{"b1", "Acme", "team", "member"}, {"b2", "Home", "family", "admin"}}));
  EXPECT_TRUE(found->as_member);
  EXPECT_EQ(service.requests()[0].header("authorization"), "Bearer given");

  auto empty = client.workspaces_with_token("given");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->workspaces.empty());
  EXPECT_TRUE(empty->as_member);
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/memberships", "GET /v1/memberships"}));
}

TEST_F(DiscoveryTest, WorkContextStandsInForMissingMemberships) {
  service.respond_once("GET", "/v1/memberships", FakeResponse::text(404, ""));
  service.respond_once("GET", "/v1/work/context",
                       FakeResponse::json(200, {{"business_id", "w1"},
                                                {"billing", {{"business_name", "Work Co"}, {"plan", "x"}}},
                                                {"role", "employee"}}));
  auto client = this->client();
  auto found = client.workspaces_with_token("t");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->workspaces, (Workspaces{{"w1", "Work Co", "team", "employee"}}));
  EXPECT_TRUE(found->as_member);
}

TEST_F(DiscoveryTest, AnyWorkContextRefusalFallsBackToOwnedBusinesses) {
  for (int status : {401, 403, 404, 500}) {
    SCOPED_TRACE(status);
    service.respond_once("GET", "/v1/memberships", FakeResponse::text(404, ""));
    service.respond_once("GET", "/v1/work/context", FakeResponse::text(status, ""));
    service.respond_once("GET", "/v1/businesses/mine", FakeResponse::json(200, kOwned));
    auto client = this->client();
    auto found = client.workspaces_with_token("t");
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->workspaces, kOwnedWorkspaces);
    EXPECT_FALSE(found->as_member);
  }
}

TEST_F(DiscoveryTest, FailuresThatEndTheSearch) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, FakeResponse>> answers;
    std::string error_prefix;
  };
  const Case cases[] = {
      {"memberships refused",
       {{"/v1/memberships", FakeResponse::text(403, "nope")}},
       "rejected: backend returned 403 Forbidden: nope"},
      {"memberships unauthorized",
       {{"/v1/memberships", FakeResponse::text(401, "")}},
       "backend returned 401"},
      {"memberships undecodable",
       {{"/v1/memberships", FakeResponse::text(200, R"({"workspaces":[],"workspaces":[]})")}},
       "duplicate field `workspaces`"},
      {"work context unreachable",
       {{"/v1/memberships", FakeResponse::text(404, "")}, {"/v1/work/context", FakeResponse::garbage()}},
       "network error: "},
      {"nothing found",
       {{"/v1/memberships", FakeResponse::text(404, "")},
        {"/v1/work/context", FakeResponse::text(404, "")},
        {"/v1/businesses/mine", FakeResponse::text(404, "")}},
       "rejected: backend returned 404 Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = service.requests().size();
    for (const auto& [path, answer] : c.answers) service.respond_once("GET", path, answer);
    auto client = this->client();
    auto found = client.workspaces_with_token("t");
    ASSERT_FALSE(found);
    EXPECT_TRUE(found.error().starts_with(c.error_prefix)) << found.error();
    if (c.error_prefix == "rejected: backend returned 404 Not Found") {
      EXPECT_EQ(found.error(), c.error_prefix);
    }
    EXPECT_EQ(service.requests().size() - before, c.answers.size()) << "no request past the failure";
  }
}

TEST_F(DiscoveryTest, CaptureWorkspacesRefreshesOnceOnUnauthorized) {
  service.respond_with("GET", "/v1/memberships", [](const RecordedRequest& request) {
    if (request.header("authorization") == "Bearer a1")
      return FakeResponse::json(200, {{"workspaces", nlohmann::json::array()}});
    return FakeResponse::text(401, "");
  });
  service.respond_once("POST", "/v1/auth/refresh",
                       FakeResponse::json(200, {{"access_token", "a1"}, {"refresh_token", "r1"}}));
  auto client = this->client();
  auto found = client.capture_workspaces();
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(found->empty());
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v1/memberships", "POST /v1/auth/refresh",
                                               "GET /v1/memberships"}));

  // Still refused after the refresh: the status text, and no second refresh.
  service.respond_once("POST", "/v1/auth/refresh",
                       FakeResponse::json(200, {{"access_token", "a2"}, {"refresh_token", "r2"}}));
  sign_in("stale", "r1");
  auto again = this->client();
  EXPECT_EQ(again.capture_workspaces().error(), "backend returned 401 Unauthorized");
  EXPECT_EQ(service.requests("POST", "/v1/auth/refresh").size(), 2u);
}

TEST_F(DiscoveryTest, WorkRequestPassesThroughAndReadsAnyJson) {
  service.respond_once("PATCH", "/v1/work/entries/1",
                       FakeResponse::text(200, R"({"b":1,"a":2})", "application/json"));
  service.respond_once("OPTIONS", "/v1/work/entries",
                       FakeResponse::text(200, "[1,\"x\"]", "application/json"));
  service.respond_once("GET", "/v1/work/text", FakeResponse::text(200, "hello"));
  service.respond_once("GET", "/v1/work/gone", FakeResponse::text(410, ""));
  auto client = this->client();

  const nlohmann::ordered_json body = {{"z", 1}, {"a", "\xff"}};
  auto patched = client.work_request("PATCH", "/v1/work/entries/1", {{"q", "1 2"}}, body);
  ASSERT_TRUE(patched) << patched.error();
  EXPECT_EQ(patched->dump(), R"({"b":1,"a":2})");
  const auto sent = service.requests("PATCH", "/v1/work/entries/1").at(0);
  EXPECT_EQ(sent.body, "{\"z\":1,\"a\":\"\xef\xbf\xbd\"}");
  EXPECT_EQ(sent.raw_query, "q=1+2");
  EXPECT_EQ(sent.header("authorization"), "Bearer a0");

  auto extension = client.work_request("OPTIONS", "/v1/work/entries", {}, std::nullopt);
  ASSERT_TRUE(extension) << extension.error();
  EXPECT_EQ(extension->dump(), R"([1,"x"])");

  auto text = client.work_request("GET", "/v1/work/text", {}, std::nullopt);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "error decoding response body for url (" + service.base_url() + "/v1/work/text)");
  EXPECT_EQ(client.work_request("GET", "/v1/work/gone", {}, std::nullopt).error(),
            "rejected: backend returned 410 Gone");

  const auto before = service.requests().size();
  for (const char* method : {"", "GE T", "POST\r\n"})
    EXPECT_EQ(client.work_request(method, "/v1/work/x", {}, std::nullopt).error(), "invalid HTTP method");
  EXPECT_EQ(service.requests().size(), before);
}

// The service carried the request out: an answer with nothing in its body is a success with no
// value, never "error decoding response body".
TEST_F(DiscoveryTest, WorkRequestAnsweredWithAnEmptyBodyIsASuccessWithNoValue) {
  const struct {
    const char* method;
    int status;
    const char* body;
  } cases[] = {
      {"DELETE", 204, ""}, {"DELETE", 200, ""}, {"PATCH", 200, "\r\n"}, {"POST", 201, ""}, {"GET", 204, ""},
  };
  auto client = this->client();
  for (const auto& c : cases) {
    service.respond_once(c.method, "/v1/work/entries/1", FakeResponse::text(c.status, c.body));
    auto answer = client.work_request(c.method, "/v1/work/entries/1", {{"business_id", "b1"}}, std::nullopt);
    ASSERT_TRUE(answer) << c.method << " " << c.status << ": " << answer.error();
    EXPECT_TRUE(answer->is_null()) << c.method << " " << c.status;
  }
  EXPECT_EQ(service.requests().size(), std::size(cases));

  // An answer the caller reads keeps its error.
  service.respond_once("GET", "/v1/feedback/mine", FakeResponse::text(204, ""));
  EXPECT_EQ(client.fetch_my_feedback().error(),
            "error decoding response body for url (" + service.base_url() + "/v1/feedback/mine)");
}
