// The loopback server killed at random moments while several clients post visits and long reads
// (a JSON export, the dashboard's walk over all activity) run in a loop: every visit that was
// answered 200 is in the store afterwards, and the store is whole.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include "commands/export_files.h"
#include "commands/export_journal.h"
#include "server/loopback_server.h"
#include "server_fixture.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

constexpr int kClients = 8;

struct Started {
  std::uint16_t port = 0;
  char token[33] = {};
};

// Activity enough for reads that take a while, written once in one statement.
void add_activity_once(storage::Db& db, const std::filesystem::path& path) {
  if (!db.activity_between(0, 1)->empty()) return;
  support::SqliteProbe(path).exec(
      "INSERT INTO activity_sample (ts, app_name, window_title, duration_s, client_uuid, synced, updated_at) "
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
      "SELECT 0, 'Editor', 'main.cpp - project', 60, lower(hex(randomblob(16))), 0, 0 FROM n");
}

// Exports and dashboard walks over everything, one after the other, until the process is killed.
std::jthread read_in_a_loop(std::shared_ptr<storage::CaptureStore> store, const std::filesystem::path& dir) {
  auto capture = store->try_current();
  if (!capture || !*capture) _exit(4);
  auto db = (*capture)->db;
  add_activity_once(*db, (*capture)->directory() / "data.db");
  std::filesystem::create_directories(dir / "export");
  // As a start does: what the export killed with the last round left goes first.
  commands::remove_export_leftovers(dir);
  return std::jthread([db, dir, out = (dir / "export").string()] {
    for (;;) {
      commands::ExportJournal journal(dir, out);
      auto written = commands::write_json_export(*db, out, 0, std::numeric_limits<std::int64_t>::max(),
                                                 {.temp_tag = journal.tag()});
      if (!written || !written->commit()) _exit(5);
      std::int64_t seconds = 0;
      if (!db->each_activity_span(0, std::numeric_limits<std::int64_t>::max(),
                                  [&](const storage::ActivitySpan& span) { seconds += span.duration_s; }))
        _exit(6);
    }
  });
}

// The child: a server in personal mode over the store in `dir`, with long reads running, until it
// is killed.
[[noreturn]] void serve_until_killed(const std::filesystem::path& dir, int report_fd) {
  auto auth = auth::AuthState::load(dir / "session.json", true, server_test::kBackend);
  auto store = std::make_shared<storage::CaptureStore>(dir, auth);
  auto reads = read_in_a_loop(store, dir);
  auto control = std::make_shared<trackers::TrackerControl>();
  control->paused = false;
  auto link = server::LoopbackServer::launch({.capture_store = store,
                                              .tracker_control = control,
                                              .installation_id = "crash",
                                              .environment = "local",
                                              .ports = server_test::free_ports()});
  if (!link.port || link.token.size() != 32) _exit(2);
  Started started{*link.port};
  std::memcpy(started.token, link.token.data(), 32);
  if (::write(report_fd, &started, sizeof started) != sizeof started) _exit(3);
  for (;;) ::pause();
}

// Posts distinct visits until the server goes away; the URLs answered 200 land in `written`.
void post_until_gone(const Started& server, int round, int client, std::vector<std::string>& written,
                     std::atomic<int>& total) {
  httplib::Client http("127.0.0.1", server.port);
  http.set_keep_alive(true);
  http.set_read_timeout(10, 0);
  const httplib::Headers headers{{"x-korvane-token", server.token}};
  for (int i = 0;; ++i) {
    const std::string url = "https://crash.example/" + std::to_string(round) + "/" + std::to_string(client) +
                            "/" + std::to_string(i);
    auto reply = http.Post(
        "/ingest", headers,
        R"({"url":")" + url + R"(","ts":)" + std::to_string(std::time(nullptr) + 10) + R"(,"duration_s":1})",
        "application/json");
    if (!reply) return;
    if (reply->status != 200) {
      ADD_FAILURE() << "status " << reply->status;
      return;
    }
    written.push_back(url);
    ++total;
  }
}

std::filesystem::path find_store(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().filename() == "data.db") return entry.path();
  return {};
}

TEST(IngestCrash, EveryVisitAnswered200SurvivesSigkillUnderLoad) {
  support::TempDir dir;
  std::mt19937 random(std::random_device{}());
  std::vector<std::string> promised;

  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      serve_until_killed(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    Started started;
    const bool told = ::read(fds[0], &started, sizeof started) == sizeof started;
    ::close(fds[0]);
    if (!told) ::kill(child, SIGKILL);
    ASSERT_TRUE(told) << "the server did not start";

    std::atomic<int> total{0};
    std::vector<std::vector<std::string>> written(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] { post_until_gone(started, round, c, written[c], total); });
    // A random number of answered visits (none at all: the kill may land before the first
    // commit), then a random moment after that.
    const int wanted = std::uniform_int_distribution(0, 400)(random);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (total < wanted && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 5000)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (auto& thread : clients) thread.join();
    ASSERT_TRUE(WIFSIGNALED(status)) << "server ended by itself with " << WEXITSTATUS(status);
    for (const auto& urls : written) promised.insert(promised.end(), urls.begin(), urls.end());

    const auto path = find_store(dir.path());
    if (path.empty()) {
      ASSERT_TRUE(promised.empty()) << "visits were answered 200 but there is no store";
      continue;
    }
    support::SqliteProbe probe(path);
    EXPECT_EQ(probe.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // Killed before the first commit, the store may not have its tables yet; nothing was promised.
    if (promised.empty()) continue;
    const auto stored_list = probe.texts("SELECT url FROM browser_visit");
    const std::set<std::string> stored(stored_list.begin(), stored_list.end());
    for (const auto& url : promised)
      ASSERT_TRUE(stored.contains(url)) << url << " was answered 200 but is lost";
    // An export cut short by the kill left its last whole file, or none.
    if (auto exported = util::read_file(dir.path() / "export" / commands::kJsonExportName))
      EXPECT_TRUE(nlohmann::json::accept(*exported)) << "a half-written export";
  }
  EXPECT_FALSE(promised.empty());
}

}  // namespace
