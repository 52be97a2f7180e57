#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "storage/db.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/unique_fd.h"

namespace {

using storage::Db;

// What the writer reports once an insert has returned: the row is then promised to be durable.
struct Written {
  std::int64_t id;
  std::int64_t ts;
};

[[noreturn]] void write_until_killed(const std::filesystem::path& path, std::int64_t first_ts,
                                     int report_fd) {
  auto db = Db::open(path);
  if (!db) _exit(2);
  for (std::int64_t ts = first_ts;; ++ts) {
    auto id =
        (*db)->insert_activity_sample({.ts = ts, .app_name = "Editor", .window_title = "t", .duration_s = 1});
    if (!id) _exit(3);
    Written written{*id, ts};
    if (::write(report_fd, &written, sizeof written) != sizeof written) _exit(4);
    // Other writes in between, so the kill lands in statements of every kind.
    if (!(*db)->add_keystrokes(ts / 60 * 60, 1)) _exit(5);
  }
}

bool read_report(int fd, Written& written) {
  return ::read(fd, &written, sizeof written) == static_cast<ssize_t>(sizeof written);
}

// Surviving a kill needs only WAL; surviving a power loss needs every commit flushed: FULL.
TEST(DbCrash, EveryCommitIsFlushed) {
  support::TempDir dir;
  for (auto open : {&Db::open, &Db::open_or_recover}) {
    auto db = open(dir.path() / "data.db", {});
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ(*(*db)->synchronous_level(), 2);
  }
}

TEST(DbCrash, EveryRowReportedWrittenSurvivesSigkill) {
  support::TempDir dir;
  auto path = dir.path() / "data.db";
  std::mt19937 random(std::random_device{}());
  std::vector<Written> promised;

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      write_until_killed(path, std::int64_t{round} * 1'000'000, fds[1]);
    }
    ::close(fds[1]);
    util::UniqueFd reports(fds[0]);

    // Let it commit a random number of rows (none at all: the kill may land while it opens),
    // then kill it at a random moment after that.
    int wanted = std::uniform_int_distribution(0, 300)(random);
    Written written{};
    for (int i = 0; i < wanted && read_report(reports.get(), written); ++i) promised.push_back(written);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 3000)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
    while (read_report(reports.get(), written)) promised.push_back(written);

    auto db = Db::open(path);
    ASSERT_TRUE(db) << db.error().text();
    support::SqliteProbe probe(path);
    EXPECT_EQ(probe.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    for (const auto& row : promised) {
      ASSERT_EQ(probe.integer("SELECT ts FROM activity_sample WHERE id = " + std::to_string(row.id)), row.ts);
    }
  }
  EXPECT_FALSE(promised.empty());
}

}  // namespace
