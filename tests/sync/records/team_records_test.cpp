#include "sync/records/team_records.h"

#include <gtest/gtest.h>

namespace {

using namespace records;
using util::record::decode;
using util::record::encode;

template <class T>
std::string team_refusal(std::string_view text) {
  T value{};
  auto error = util::record::decode_into(text, value);
  return error ? error->message : "accepted";
}

TEST(TeamRecords, ReadsListsAndWritesTheirItems) {
  auto teams = decode<TeamsResponse>(
      R"({"teams": [{"id": "t1", "name": "Ops", "member_ids": ["m1", "m2"], "created_at": 5},
                    {"id": "t2", "name": "Empty", "member_ids": []}]})");
  ASSERT_TRUE(teams) << teams.error();
  EXPECT_EQ(
      encode(teams->teams),
      R"([{"id":"t1","name":"Ops","member_ids":["m1","m2"]},{"id":"t2","name":"Empty","member_ids":[]}])");
  EXPECT_TRUE(decode<TeamsResponse>(R"({"teams": []})")->teams.empty());

  auto members = decode<MembersResponse>(
      R"({"employees": [{"id": "m1", "display_name": "Mo", "username": "mo", "email": "m@x", "role": "member",
                         "avatar": "x"}]})");
  ASSERT_TRUE(members) << members.error();
  EXPECT_EQ(encode(members->employees),
            R"([{"id":"m1","display_name":"Mo","username":"mo","email":"m@x","role":"member"}])");
  EXPECT_EQ(decode<WorkspaceTeam>(encode(teams->teams[0])).value(), teams->teams[0]);
}

TEST(TeamRecords, EveryFieldIsRequiredAndNotNull) {
  EXPECT_EQ(team_refusal<TeamsResponse>(R"({})"), "missing field `teams`");
  EXPECT_EQ(team_refusal<TeamsResponse>(R"({"teams": [{"id": "t", "name": "n"}]})"),
            "missing field `member_ids`");
  EXPECT_EQ(team_refusal<TeamsResponse>(R"({"teams": [{"id": "t", "name": "n", "member_ids": [1]}]})"),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(team_refusal<TeamsResponse>(R"({"teams": {}})"), "invalid type: map, expected a sequence");
  EXPECT_EQ(team_refusal<TeamsResponse>(R"({"teams": [null]})"),
            "invalid type: null, expected struct WorkspaceTeam");
  EXPECT_EQ(
      team_refusal<MembersResponse>(
          R"({"employees": [{"id": "m", "display_name": "d", "username": "u", "email": null, "role": "r"}]})"),
      "invalid type: null, expected a string");
  EXPECT_EQ(
      team_refusal<MembersResponse>(R"({"employees": [{"id": "m", "display_name": "d", "username": "u"}]})"),
      "missing field `email`");
  EXPECT_EQ(team_refusal<MembersResponse>(R"(5)"),
            "invalid type: integer `5`, expected struct MembersResponse");
}

}  // namespace
