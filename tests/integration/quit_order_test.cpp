// Quitting with a batch request out: the request is abandoned, the process ends within a few
// seconds and gives up the profile last, and a start made meanwhile waits for it and becomes the
// running instance instead of handing over to a process that is going away.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "integration/team_session.h"
#include "platform/profile_lock.h"
#include "platform/show_request.h"
#include "storage/db.h"
#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/crypto.h"

namespace quit_order {

using support::FakeResponse;
using namespace std::chrono_literals;

constexpr int kRows = 300;

// Every row of a batch accepted; the first answer comes only after 20 s.
support::FakeService::Handler accept_all_after_a_held_first() {
  auto answered = std::make_shared<std::atomic<int>>(0);
  return [answered](const support::RecordedRequest& request) {
    nlohmann::json uuids = nlohmann::json::array();
    for (const auto& row : request.json().value("activity", nlohmann::json::array()))
      uuids.push_back(row["client_uuid"]);
    auto answer = FakeResponse::json(200, {{"accepted", {{"activity", uuids}}}});
    if ((*answered)++ == 0) answer.delay = 20s;
    return answer;
  };
}

// A member of one team workspace with `kRows` activity rows waiting to be sent.
std::filesystem::path team_profile_with_pending_rows(const support::TempDir& dir,
                                                     const support::FakeService& service) {
  const auto data = itest::write_team_session(dir, service);
  const auto capture = data / "captures" / "workspaces" / util::sha256_hex(service.base_url()) /
                       itest::kMemberId / itest::kMemberTeamId / "data.db";
  std::filesystem::create_directories(capture.parent_path());
  auto db = storage::Db::open(capture);
  EXPECT_TRUE(db);
  for (int i = 0; i < kRows; ++i)
    EXPECT_TRUE((*db)->insert_activity_sample({.ts = 1000 + i, .app_name = "Editor", .duration_s = 1}));
  return capture;
}

TEST(QuitOrder, ABatchOutIsAbandonedAndAStartMeanwhileBecomesTheInstance) {
  support::FakeService service;
  service.respond_always("GET", "/v1/policy", FakeResponse::json(200, {{"managed", true}}));
  service.respond_with("POST", "/v1/sync/batch", accept_all_after_a_held_first());
  support::TempDir dir;
  const auto store = team_profile_with_pending_rows(dir, service);
  const support::IpcEnvironment environment{.root = dir.path(), .backend_url = service.base_url()};

  auto first = std::make_unique<support::IpcProcess>(environment);
  ASSERT_TRUE(first->wait_event("ipc-ready"));
  const auto batch_out = [&] { return !service.requests("POST", "/v1/sync/batch").empty(); };
  for (int i = 0; i < 300 && !batch_out(); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(batch_out());

  first->signal(SIGTERM);
  std::this_thread::sleep_for(100ms);
  support::IpcProcess second(environment);
  EXPECT_EQ(first->wait_exit(10s), 0) << "the quit waited for the held answer:\n" << first->stderr_text();
  const auto first_ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.wait_event("ipc-ready")) << "the second start handed over:\n" << second.stderr_text();

  // The new instance sends the rows the abandoned request left pending, once the first is gone.
  for (int i = 0; i < 300 && service.requests("POST", "/v1/sync/batch").size() < 2; ++i)
    std::this_thread::sleep_for(100ms);
  const auto batches = service.requests("POST", "/v1/sync/batch");
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_GT(batches[1].received_at, first_ended);
  EXPECT_EQ(batches[1].json()["activity"].size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(second.close_and_wait(), 0);
  support::SqliteProbe probe(store);
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM activity_sample WHERE synced = 0"), 0);
}

// The owner here is the test, quitting for two seconds: told so, the start waits for the profile
// and then runs as the instance rather than ending with a hand-over to a process that is going.
TEST(QuitOrder, AStartWhileTheOwnerQuitsWaitsAndBecomesTheInstance) {
  support::TempDir dir;
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  auto lock = platform::acquire_profile_lock(data);
  ASSERT_TRUE(lock && lock->has_value());
  std::atomic<int> asked = 0;
  auto listener = platform::ShowRequestListener::start(data, [&asked](const std::string&) {
    ++asked;
    return false;
  });
  ASSERT_TRUE(listener);

  support::IpcProcess start({.root = dir.path()});
  for (int i = 0; i < 100 && asked == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(asked, 1);
  std::this_thread::sleep_for(2s);
  listener->reset();
  lock->reset();
  ASSERT_TRUE(start.wait_event("ipc-ready")) << start.stderr_text();
  EXPECT_EQ(start.call("ping")["ok"], true);
  EXPECT_EQ(start.close_and_wait(), 0);
  EXPECT_NE(start.stderr_text().find("the process that owns this profile is quitting: waiting for it"),
            std::string::npos)
      << start.stderr_text();
}

}  // namespace quit_order
