#pragma once
// Records of the service's team API: teams, the members a team can hold, and the two list
// answers that carry them.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/record_codec.h"

namespace records {

struct WorkspaceTeam {
  std::string id;
  std::string name;
  std::vector<std::string> member_ids;

  bool operator==(const WorkspaceTeam&) const = default;

  static constexpr std::string_view record_name = "WorkspaceTeam";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("id", &WorkspaceTeam::id), field("name", &WorkspaceTeam::name),
                      field("member_ids", &WorkspaceTeam::member_ids)};
  }
};

struct WorkspaceTeamMember {
  std::string id;
  std::string display_name;
  std::string username;
  std::string email;
  std::string role;

  bool operator==(const WorkspaceTeamMember&) const = default;

  static constexpr std::string_view record_name = "WorkspaceTeamMember";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("id", &WorkspaceTeamMember::id),
                      field("display_name", &WorkspaceTeamMember::display_name),
                      field("username", &WorkspaceTeamMember::username),
                      field("email", &WorkspaceTeamMember::email), field("role", &WorkspaceTeamMember::role)};
  }
};

// Body of the team list; only read.
struct TeamsResponse {
  std::vector<WorkspaceTeam> teams;

  static constexpr std::string_view record_name = "TeamsResponse";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("teams", &TeamsResponse::teams)};
  }
};

// Body of the member list; only read.
struct MembersResponse {
  std::vector<WorkspaceTeamMember> employees;

  static constexpr std::string_view record_name = "MembersResponse";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("employees", &MembersResponse::employees)};
  }
};

}  // namespace records
