#include "integration/signed_in_app.h"

namespace integration {
namespace {

constexpr const char* kBusiness = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kTeam = "0b1a2f3e-4d5c-4b6a-8978-a4b5c6d7e8f9";

const json kTeamJson = {{"id", kTeam}, {"name", " Core "}, {"member_ids", {"m1", "m1", ""}}};

class TeamCommands : public SignedInApp {};

TEST_F(TeamCommands, IdsAreCanonicalInThePathAndSaveChoosesPostOrPut) {
  const std::string teams = std::string("/v1/businesses/") + kBusiness + "/teams";
  service.respond_once("GET", teams, FakeResponse::json(200, {{"teams", {kTeamJson}}}));
  service.respond_once("POST", teams, FakeResponse::json(201, kTeamJson));
  service.respond_once("PUT", teams + "/" + kTeam, FakeResponse::json(200, kTeamJson));
  service.respond_once("DELETE", teams + "/" + kTeam, FakeResponse::text(204, ""));
  start();
  const std::string upper_business = "6F1C2D3E4B5A49788A6B5C4D3E2F1A0B";
  const std::string upper_team = "{0B1A2F3E-4D5C-4B6A-8978-A4B5C6D7E8F9}";

  EXPECT_EQ(value("admin_list_teams", {{"businessId", upper_business}}), json::array({kTeamJson}));
  const json save = {{"businessId", upper_business}, {"name", " Core "}, {"memberIds", {"m1", "m1", ""}}};
  EXPECT_EQ(value("admin_save_team", save), kTeamJson);
  json update = save;
  update["teamId"] = upper_team;
  EXPECT_EQ(value("admin_save_team", update), kTeamJson);
  EXPECT_EQ(value("admin_delete_team", {{"businessId", kBusiness}, {"teamId", upper_team}}), nullptr);

  auto all = sent();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].body, R"({"member_ids":["m1","m1",""],"name":" Core "})");
  EXPECT_EQ(all[2].method, "PUT");
  EXPECT_EQ(all[2].body, all[1].body);
}

TEST_F(TeamCommands, MembersAreListedInTheServiceOrder) {
  const json member = {
      {"id", "m1"}, {"display_name", "Ann"}, {"username", "ann"}, {"email", ""}, {"role", "admin"}};
  service.respond_once("GET", std::string("/v1/businesses/") + kBusiness + "/employees",
                       FakeResponse::json(200, {{"employees", {member}}}));
  service.respond_once("GET", std::string("/v1/businesses/") + kBusiness + "/employees",
                       FakeResponse::json(200, {{"employees", {{{"id", "m2"}}}}}));
  start();
  EXPECT_EQ(value("admin_team_members", {{"businessId", kBusiness}}), json::array({member}));
  EXPECT_TRUE(
      error("admin_team_members", {{"businessId", kBusiness}}).starts_with("error decoding response body"));
}

TEST_F(TeamCommands, InvalidIdsSendNothing) {
  start();
  EXPECT_EQ(error("admin_list_teams", {{"businessId", "abc"}}), "invalid business ID");
  EXPECT_EQ(error("admin_save_team",
                  {{"businessId", "abc"}, {"teamId", "xyz"}, {"name", "n"}, {"memberIds", json::array()}}),
            "invalid business ID");
  EXPECT_EQ(error("admin_save_team",
                  {{"businessId", kBusiness}, {"teamId", ""}, {"name", "n"}, {"memberIds", json::array()}}),
            "invalid team ID");
  EXPECT_EQ(error("admin_delete_team", {{"businessId", kBusiness}, {"teamId", "../x"}}), "invalid team ID");
  EXPECT_TRUE(error("admin_save_team", {{"businessId", kBusiness}, {"name", "n"}, {"memberIds", {1}}})
                  .starts_with("invalid args `memberIds` for command `admin_save_team`: "));
  EXPECT_TRUE(sent().empty());
}

TEST_F(TeamCommands, ARefusalCarriesTheServiceErrorCode) {
  service.respond_once("POST", std::string("/v1/businesses/") + kBusiness + "/teams",
                       FakeResponse::json(422, {{"error", "invalid_team_members"}}));
  start();
  EXPECT_EQ(error("admin_save_team", {{"businessId", kBusiness}, {"name", "n"}, {"memberIds", {"x"}}}),
            R"(rejected: backend returned 422 Unprocessable Entity: {"error":"invalid_team_members"})");
}

}  // namespace
}  // namespace integration
