// Reads run on connections of their own: a long read, paused midway, holds up no write, sees one
// snapshot, and a paged read hands over every row once in order.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "storage/db.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

using namespace storage;
using namespace std::chrono_literals;

class DbReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Db::open(dir_.path() / "data.db");
    ASSERT_TRUE(opened) << opened.error().text();
    db_ = std::move(*opened);
    // Three rows per second of ts, so that equal ts fall on both sides of a page's end.
    support::SqliteProbe(dir_.path() / "data.db")
        .exec(
            "INSERT INTO activity_sample (ts, app_name, duration_s, client_uuid, synced, updated_at) "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
            "SELECT 1000 + i / 3, 'App' || i, 1, lower(hex(randomblob(16))), 0, 0 FROM n");
  }

  // Runs the writes of a recorder and of the loopback server while the caller's read is paused;
  // true when they all returned within a few seconds.
  bool writes_get_through() {
    std::promise<bool> done;
    auto answer = done.get_future();
    writer_ = std::jthread([db = db_, done = std::move(done)]() mutable {
      done.set_value(db->insert_activity_sample({.ts = 1010, .app_name = "Late", .duration_s = 1}).ok() &&
                     db->insert_browser_visits({{.ts = 1, .url = "https://a.test", .duration_s = 1}}).ok() &&
                     db->add_keystrokes(60, 1).ok() &&
                     db->mark_synced(SyncTable::activity_sample, {"none"}).ok());
    });
    // Before reads had their own connections, the writes waited for the read's lock: give up
    // rather than wait for ever (the writer is joined once the read is over).
    return answer.wait_for(10s) == std::future_status::ready && answer.get();
  }

  support::TempDir dir_;
  Db::Handle db_;
  std::jthread writer_;  // joined before the store goes
};

TEST_F(DbReaders, WritesCompleteWhileALongReadIsPausedMidwayAndTheReadKeepsItsSnapshot) {
  int seen = 0;
  bool written = false;
  auto read = db_->each_activity_span(0, 5000, [&](const ActivitySpan&) {
    if (++seen == 50) written = writes_get_through();
  });
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(written);
  EXPECT_EQ(seen, 100);  // the row written meanwhile is not in the snapshot the read began with
  EXPECT_EQ(db_->activity_between(0, 5000)->size(), 101u);
  EXPECT_EQ(*db_->pending_count(), 103);
}

TEST_F(DbReaders, PagesHandOverEveryRowOnceInOrderAndLetWritesThrough) {
  std::vector<std::string> apps;
  int pages = 0;
  bool written = true;
  auto read = db_->each_page<ActivitySample>(
      1001, 5000,
      [&](const std::vector<ActivitySample>& page) {
        EXPECT_LE(page.size(), 16u);
        if (++pages == 1) written = writes_get_through();
        for (const auto& row : page) apps.push_back(row.app_name);
        return true;
      },
      16);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(written);
  // Rows 3..99 by (ts, id), and the row written after the first page, whose place was still ahead.
  std::vector<std::string> expected;
  for (int i = 3; i < 100; ++i) {
    expected.push_back("App" + std::to_string(i));
    if (i == 32) expected.push_back("Late");  // ts 1010 sorts after the rows of ts 1010 written before
  }
  EXPECT_EQ(apps, expected);

  int taken = 0;
  ASSERT_TRUE(db_->each_page<ActivitySample>(
      0, 5000, [&](const std::vector<ActivitySample>& page) { return (taken += page.size()) < 40; }, 16));
  EXPECT_EQ(taken, 48);  // stopped after the page that answered false
}

// More reads at once than the pool has readers: each read past the last reader waits for one to be
// handed back, and every one of them ends.
TEST(ReaderPool, ReadsBeyondTheLastReaderWaitForOneAndAllEnd) {
  support::TempDir dir;
  ASSERT_TRUE(Db::open(dir.path() / "data.db"));
  auto pool = std::make_shared<ReaderPool>(dir.path() / "data.db", 5s);
  std::vector<ReaderPool::Lease> held;
  for (std::size_t i = 0; i < ReaderPool::kMaxReaders; ++i) {
    auto lease = pool->acquire();
    ASSERT_TRUE(lease) << lease.error().text();
    held.push_back(std::move(*lease));
  }
  std::vector<std::future<bool>> answers;
  std::vector<std::thread> reads;
  for (std::size_t i = 0; i < ReaderPool::kMaxReaders + 2; ++i) {
    std::promise<bool> answer;
    answers.push_back(answer.get_future());
    reads.emplace_back([pool, answer = std::move(answer)]() mutable {
      bool read = false;
      if (auto lease = pool->acquire())
        read = lease->connection().exec("SELECT COUNT(*) FROM activity_sample").ok();
      answer.set_value(read);
    });
  }
  // Time for the reads to start waiting: one that comes after a reader was handed back never waits.
  std::this_thread::sleep_for(200ms);
  held.clear();

  bool all_ended = true;
  for (auto& answer : answers) {
    all_ended = all_ended && answer.wait_for(10s) == std::future_status::ready;
    if (all_ended) EXPECT_TRUE(answer.get());
  }
  for (auto& read : reads) all_ended ? read.join() : read.detach();  // a hung read keeps the pool alive
  EXPECT_TRUE(all_ended) << "a read waiting for a reader was never woken";
}

}  // namespace
