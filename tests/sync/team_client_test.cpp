// Team answers are handed back only to the identity that asked for them.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "sync/backend_client.h"
#include "sync/records/team_records.h"

using support::FakeResponse;
using support::RecordedRequest;
using testing_client::ClientFixture;

namespace {

constexpr const char* kBusiness = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kTeam = "0b1a2f3e-4d5c-4b6a-8978-a4b5c6d7e8f9";
const std::string kTeams = std::string("/v1/businesses/") + kBusiness + "/teams";

struct TeamClientTest : ClientFixture, ::testing::Test {
  // Signs in as somebody else before answering, as a sign-in during the request would.
  void answer_after_identity_change(const std::string& method, const std::string& path, FakeResponse answer) {
    service.respond_with(method, path, [this, answer](const RecordedRequest&) {
      sign_in("other", "r9");
      return answer;
    });
  }
};

}  // namespace

TEST_F(TeamClientTest, AnAnswerForAnIdentityThatMovedIsDropped) {
  answer_after_identity_change("GET", kTeams, FakeResponse::json(200, {{"teams", nlohmann::json::array()}}));
  auto client = this->client();
  EXPECT_EQ(client.list_workspace_teams(kBusiness).error(), "session changed");
}

TEST_F(TeamClientTest, ADeleteStaysDoneWhenTheIdentityMovedMeanwhile) {
  answer_after_identity_change("DELETE", kTeams + "/" + kTeam, FakeResponse::text(204, ""));
  auto client = this->client();
  EXPECT_EQ(client.delete_workspace_team(kBusiness, kTeam).error(), "session changed");
  EXPECT_EQ(service.requests("DELETE", kTeams + "/" + kTeam).size(), 1u);
}

TEST_F(TeamClientTest, ARefreshRepeatsTheSaveWithTheSameBody) {
  const nlohmann::json team = {{"id", kTeam}, {"name", "n"}, {"member_ids", {"m"}}};
  service.respond_once("PUT", kTeams + "/" + kTeam, FakeResponse::text(401, ""));
  service.respond_once("POST", "/v1/auth/refresh",
                       FakeResponse::json(200, {{"access_token", "a1"}, {"refresh_token", "r1"}}));
  service.respond_once("PUT", kTeams + "/" + kTeam, FakeResponse::json(200, team));
  auto client = this->client();
  auto saved = client.save_workspace_team(kBusiness, std::string_view(kTeam), "n", {"m"});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->member_ids, std::vector<std::string>{"m"});
  auto puts = service.requests("PUT", kTeams + "/" + kTeam);
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[1].body, puts[0].body);
  EXPECT_EQ(puts[1].header("authorization"), "Bearer a1");
}
