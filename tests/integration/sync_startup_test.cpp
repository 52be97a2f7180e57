#include <gtest/gtest.h>

#include <fstream>

#include "auth/session.h"
#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"

using support::FakeResponse;

namespace {

constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

}  // namespace

// A workspace session at start: the sync thread refreshes the policy at once, tells the page, and
// the process still quits promptly.
TEST(SyncStartup, WorkspaceSessionGetsItsPolicyAtOnce) {
  support::FakeService service;
  service.respond_always("GET", "/v1/policy",
                         FakeResponse::json(200, {{"managed", true}, {"screenshot_interval_s", 120}}));
  support::TempDir dir;
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  auth::Session session{
      .access_token = "a0",
      .refresh_token = "r0",
      .view = {.business_id = kTeam, .user_id = kUser, .workspaces = {{kTeam, "Team", "team", "member"}}},
      .backend_url = service.base_url()};
  std::ofstream(data / "session.json") << *auth::encode_session(session);

  support::IpcProcess app({.root = dir.path(), .backend_url = service.base_url()});
  EXPECT_TRUE(app.wait_event("capture-policy-updated"));
  const auto fetches = service.requests("GET", "/v1/policy");
  ASSERT_FALSE(fetches.empty());
  EXPECT_EQ(fetches[0].header("authorization"), "Bearer a0");
  EXPECT_EQ(fetches[0].query, (support::NameValues{{"business_id", kTeam}}));
  EXPECT_EQ(app.close_and_wait(), 0);
}
