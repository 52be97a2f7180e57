// Quitting with a batch request out: the request is abandoned, the process ends within a few
// seconds and gives up the profile last, and a start made meanwhile waits for it and becomes the
// running instance instead of handing over to a process that is going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "integration/team_session.h"
#include "platform/profile_lock.h"
#include "platform/show_request.h"
#include "settings/settings_file.h"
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
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  // The second start comes while the first quits (or, on a quick end, once it is gone).
  const auto quitting_or_gone = [&] {
    auto asked = platform::ask_owner_to_show(data, {}, 0ms);
    return (asked && *asked == platform::OwnerAnswer::quitting) || first->wait_exit(0ms) != -1;
  };
  for (int i = 0; i < 200 && !quitting_or_gone(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(quitting_or_gone()) << first->stderr_text();
  support::IpcProcess second(environment);
  EXPECT_EQ(first->wait_exit(10s), 0) << "the quit waited for the held answer:\n" << first->stderr_text();
  const auto first_ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.wait_event("ipc-ready")) << "the second start handed over:\n" << second.stderr_text();

  // The new instance sends the rows the abandoned request left pending once the first is gone, and
  // marks them sent once the answer is taken.
  support::SqliteProbe probe(store);
  const auto unsynced = [&] {
    return probe.integer("SELECT COUNT(*) FROM activity_sample WHERE synced = 0");
  };
  for (int i = 0; i < 300 && unsynced() != 0; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(unsynced(), 0) << second.stderr_text();
  const auto batches = service.requests("POST", "/v1/sync/batch");
  ASSERT_EQ(batches.size(), 2u) << second.stderr_text();
  EXPECT_GT(batches[1].received_at, first_ended)
      << "the second batch came "
      << std::chrono::duration_cast<std::chrono::milliseconds>(first_ended - batches[1].received_at).count()
      << " ms before the first process was seen to end:\n"
      << first->stderr_text();
  EXPECT_EQ(batches[1].json()["activity"].size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(second.close_and_wait(), 0);
}

// The test as the profile's owner, quitting: it holds the lock and answers each request to show
// its window with "quitting" until it lets go.
struct QuittingOwner {
  support::TempDir dir;
  std::filesystem::path data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::optional<platform::ProfileLock> lock;
  std::unique_ptr<platform::ShowRequestListener> listener;
  std::atomic<int> asked = 0;

  QuittingOwner() {
    std::filesystem::create_directories(data);
    auto taken = platform::acquire_profile_lock(data);
    EXPECT_TRUE(taken && taken->has_value());
    if (taken && taken->has_value()) lock = std::move(**taken);
    auto started = platform::ShowRequestListener::start(data, [this](const std::string&) {
      ++asked;
      return false;
    });
    EXPECT_TRUE(started);
    if (started) listener = std::move(*started);
  }

  // Until `starts` asked to be shown the window; false after 20 s.
  bool wait_asked(int starts) const {
    for (int i = 0; i < 400 && asked < starts; ++i) std::this_thread::sleep_for(50ms);
    return asked >= starts;
  }

  void let_go() {
    listener.reset();
    lock.reset();
  }
};

// The owner here quits for two seconds: told so, the start waits for the profile and then runs as
// the instance rather than ending with a hand-over to a process that is going.
TEST(QuitOrder, AStartWhileTheOwnerQuitsWaitsAndBecomesTheInstance) {
  QuittingOwner owner;
  support::IpcProcess start({.root = owner.dir.path()});
  ASSERT_TRUE(owner.wait_asked(1));
  std::this_thread::sleep_for(2s);
  owner.let_go();
  ASSERT_TRUE(start.wait_event("ipc-ready")) << start.stderr_text();
  EXPECT_EQ(start.call("ping")["ok"], true);
  EXPECT_EQ(start.close_and_wait(), 0);
  EXPECT_NE(start.stderr_text().find("the process that owns this profile is quitting: waiting for it"),
            std::string::npos)
      << start.stderr_text();
}

// Two starts while the owner quits: one becomes the instance; the other finds it there, hands it
// its request to show the window (both start hidden, so a shown window is that request) and ends.
TEST(QuitOrder, OfTwoStartsDuringAQuitTheOtherHandsItsShowRequestToTheNewInstance) {
  QuittingOwner owner;
  settings::Settings hidden_at_login;
  hidden_at_login.local_only = true;
  hidden_at_login.onboarding_completed = true;
  hidden_at_login.launch_on_login = false;
  hidden_at_login.launch_minimized = true;
  ASSERT_TRUE(settings::save(owner.data / "settings.json", hidden_at_login));
  const support::IpcEnvironment environment{.root = owner.dir.path(), .args = {"--autostart"}};
  std::vector<std::unique_ptr<support::IpcProcess>> starts;
  for (int i = 0; i < 2; ++i) starts.push_back(std::make_unique<support::IpcProcess>(environment));
  const auto both_wait = [&] {
    return std::all_of(starts.begin(), starts.end(), [](auto& start) {
      return start->stderr_text().find("quitting: waiting for it") != std::string::npos;
    });
  };
  for (int i = 0; i < 400 && !both_wait(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(both_wait()) << starts[0]->stderr_text() << starts[1]->stderr_text();
  owner.let_go();

  std::optional<std::size_t> handed_over;
  for (int i = 0; i < 200 && !handed_over; ++i) {
    for (std::size_t j = 0; j < starts.size() && !handed_over; ++j) {
      if (starts[j]->wait_exit(50ms) != -1) handed_over = j;
    }
  }
  ASSERT_TRUE(handed_over) << "neither start ended:\n"
                           << starts[0]->stderr_text() << starts[1]->stderr_text();
  auto& other = *starts[*handed_over];
  auto& instance = *starts[1 - *handed_over];
  EXPECT_EQ(other.wait_exit(0ms), 0) << other.stderr_text();
  EXPECT_NE(other.stderr_text().find("another start took this profile meanwhile: it shows its window"),
            std::string::npos)
      << other.stderr_text();
  ASSERT_TRUE(instance.wait_event("ipc-ready")) << instance.stderr_text();
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    shown = instance.call("test:window")["value"]["visible"] == true;
    if (!shown) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(shown) << "the show request was not passed on";
  EXPECT_EQ(instance.close_and_wait(), 0);
}

// A start waiting for the profile ends at once on a quit signal, rather than when its wait runs out.
TEST(QuitOrder, AStartWaitingForTheProfileEndsAtOnceOnASignal) {
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    QuittingOwner owner;
    support::IpcProcess start({.root = owner.dir.path()});
    ASSERT_TRUE(owner.wait_asked(1));
    start.signal(number);
    EXPECT_EQ(start.wait_exit(5s), 0) << start.stderr_text();
    EXPECT_NE(start.stderr_text().find("asked to quit while waiting for the profile"), std::string::npos)
        << start.stderr_text();
  }
}

// Started under nohup, the process keeps SIGHUP ignored and goes on running when it comes.
TEST(QuitOrder, AnInheritedIgnoreOfSighupStays) {
  support::TempDir dir;
  support::IpcProcess app({.root = dir.path(), .command_prefix = {"/usr/bin/nohup"}});
  ASSERT_TRUE(app.wait_event("ipc-ready")) << app.stderr_text();
  std::ifstream status("/proc/" + std::to_string(app.pid()) + "/status");
  std::string line;
  unsigned long long ignored = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("SigIgn:")) ignored = std::stoull(line.substr(7), nullptr, 16);
  }
  EXPECT_TRUE(ignored & (1ULL << (SIGHUP - 1))) << "the handler replaced nohup's ignore";
  app.signal(SIGHUP);
  EXPECT_EQ(app.call("ping")["ok"], true);
  EXPECT_EQ(app.close_and_wait(), 0) << app.stderr_text();
}

}  // namespace quit_order
