#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "integration/team_session.h"
#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"

using support::FakeResponse;

using itest::kMemberTeamId;
using itest::write_team_session;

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
  EXPECT_EQ(fetches[0].query, (support::NameValues{{"business_id", kMemberTeamId}}));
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
