#pragma once
// A profile signed in as a member of one team workspace against the fake service, written before
// the program starts.
#include <filesystem>
#include <fstream>

#include "auth/session.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"

namespace itest {

inline constexpr const char* kMemberId = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kMemberTeamId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Writes the session; answers the app data folder.
inline std::filesystem::path write_team_session(const support::TempDir& dir,
                                                const support::FakeService& service) {
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  auth::Session session{.access_token = "a0",
                        .refresh_token = "r0",
                        .view = {.business_id = kMemberTeamId,
                                 .user_id = kMemberId,
                                 .workspaces = {{kMemberTeamId, "Team", "team", "member"}}},
                        .backend_url = service.base_url()};
  std::ofstream(data / "session.json") << *auth::encode_session(session);
  return data;
}

}  // namespace itest
