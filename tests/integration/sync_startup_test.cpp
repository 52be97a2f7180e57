#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "auth/session.h"
#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"

using support::FakeResponse;

namespace {

constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// A member of one team workspace, signed in against the fake service.
void write_team_session(const support::TempDir& dir, const support::FakeService& service) {
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  auth::Session session{
      .access_token = "a0",
      .refresh_token = "r0",
      .view = {.business_id = kTeam, .user_id = kUser, .workspaces = {{kTeam, "Team", "team", "member"}}},
      .backend_url = service.base_url()};
  std::ofstream(data / "session.json") << *auth::encode_session(session);
}

}  // namespace

// A workspace session at start: the sync thread refreshes the policy at once, tells the page, and
// the process still quits promptly.
TEST(SyncStartup, WorkspaceSessionGetsItsPolicyAtOnce) {
  support::FakeService service;
  service.respond_always("GET", "/v1/policy",
                         FakeResponse::json(200, {{"managed", true}, {"screenshot_interval_s", 120}}));
  support::TempDir dir;
  write_team_session(dir, service);

  support::IpcProcess app({.root = dir.path(), .backend_url = service.base_url()});
  EXPECT_TRUE(app.wait_event("capture-policy-updated"));
  const auto fetches = service.requests("GET", "/v1/policy");
  ASSERT_FALSE(fetches.empty());
  EXPECT_EQ(fetches[0].header("authorization"), "Bearer a0");
  EXPECT_EQ(fetches[0].query, (support::NameValues{{"business_id", kTeam}}));
  EXPECT_EQ(app.close_and_wait(), 0);
}

// Input ends while an asynchronous command waits on the service: the process waits for it, writes
// its answer and quits cleanly (its reply once reached a transport already gone).
TEST(SyncStartup, EndOfInputWaitsForACommandStillOut) {
  support::FakeService service;
  service.respond_always("GET", "/v1/policy", FakeResponse::json(200, {{"managed", true}}));
  auto slow = FakeResponse::json(200, nlohmann::json::array());
  slow.delay = std::chrono::milliseconds(1500);
  service.respond_always("GET", "/v1/feedback/mine", slow);
  support::TempDir dir;
  write_team_session(dir, service);

  support::IpcProcess app({.root = dir.path(), .backend_url = service.base_url()});
  ASSERT_TRUE(app.wait_event("ipc-ready"));
  app.send_line(R"({"id":"late","cmd":"feedback_mine","args":{}})");
  for (int i = 0; i < 200 && service.requests("GET", "/v1/feedback/mine").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_FALSE(service.requests("GET", "/v1/feedback/mine").empty());
  EXPECT_EQ(app.close_and_wait(), 0) << app.stderr_text();
  EXPECT_EQ(app.wait_answer("late", std::chrono::seconds(2))["ok"], true);
}
