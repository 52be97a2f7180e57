// Visits posted under load while the recorders write and the sync worker marks rows, all on the
// same store: every writer succeeds (never "database is locked") and no row goes missing.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "server_fixture.h"

namespace {

using server_test::kAfterChange;
using server_test::ServerTest;

constexpr int kLoadClients = 16;
constexpr int kVisitsEach = 40;
constexpr int kRecorderRows = 200;

class IngestLoadTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    use_personal_mode();
    control_->paused = false;
    auto current = store_->try_current();
    ASSERT_TRUE(current && *current);
    capture_ = **current;
  }

  // A write the way the recorders make it: under the session lock and the tracker control's lock.
  void record(const std::function<storage::DbStatus(storage::Db&)>& write,
              std::vector<std::string>& failures) {
    auto done = auth_->when_current(capture_.epoch, [&] {
      std::lock_guard update(control_->update_lock);
      return write(*capture_.db);
    });
    if (!done)
      failures.push_back(done.error());
    else if (!*done)
      failures.push_back(done->error().text());
  }

  storage::Capture capture_;
};

TEST_F(IngestLoadTest, RecordersSyncMarkingAndVisitsNeverLockEachOtherOut) {
  std::atomic<bool> posting{true};
  std::vector<std::string> activity_failures, key_failures, marking_failures;
  std::atomic<int> answered_200{0};
  std::atomic<std::int64_t> marked{0};

  std::thread activity([&] {
    for (int i = 0; i < kRecorderRows; ++i)
      record(
          [&](storage::Db& db) -> storage::DbStatus {
            auto id =
                db.insert_activity_sample({.ts = kAfterChange + i, .app_name = "Editor", .duration_s = 1});
            if (!id) return id.error();
            return {};
          },
          activity_failures);
  });
  std::thread keys([&] {
    for (int i = 0; i < kRecorderRows; ++i)
      record([&](storage::Db& db) { return db.add_keystrokes(kAfterChange / 60 * 60 + i % 10 * 60, 1); },
             key_failures);
  });
  std::thread marking([&] {
    while (posting) {
      auto pending = capture_.db->pending_browser(500);
      if (!pending) {
        marking_failures.push_back(pending.error().text());
        continue;
      }
      std::vector<std::string> uuids;
      for (const auto& row : *pending) uuids.push_back(row.client_uuid);
      if (auto done = capture_.db->mark_synced(storage::SyncTable::browser_visit, uuids); !done)
        marking_failures.push_back(done.error().text());
      else
        marked += static_cast<std::int64_t>(uuids.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the sync worker's pace, roughly
    }
  });
  std::vector<std::thread> clients;
  for (int c = 0; c < kLoadClients; ++c) {
    clients.emplace_back([&, c] {
      auto http = client();
      http.set_keep_alive(true);
      for (int i = 0; i < kVisitsEach; ++i) {
        const std::string body = R"({"url":"https://load.example/)" + std::to_string(c) + "/" +
                                 std::to_string(i) + R"(","ts":)" + std::to_string(kAfterChange) +
                                 R"(,"duration_s":1})";
        auto reply = http.Post("/ingest", {{"x-korvane-token", link_.token}}, body, "application/json");
        if (reply && reply->status == 200) ++answered_200;
      }
    });
  }
  for (auto& thread : clients) thread.join();
  activity.join();
  keys.join();
  posting = false;
  marking.join();

  EXPECT_EQ(activity_failures, std::vector<std::string>{});
  EXPECT_EQ(key_failures, std::vector<std::string>{});
  EXPECT_EQ(marking_failures, std::vector<std::string>{});
  EXPECT_EQ(answered_200, kLoadClients * kVisitsEach);
  EXPECT_EQ(stored_visits().size(), static_cast<std::size_t>(kLoadClients * kVisitsEach));
  auto activity_rows = capture_.db->activity_between(0, std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(activity_rows);
  EXPECT_EQ(activity_rows->size(), static_cast<std::size_t>(kRecorderRows));
  auto buckets = capture_.db->keystrokes_between(0, std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(buckets);
  std::int64_t presses = 0;
  for (const auto& bucket : *buckets) presses += bucket.count;
  EXPECT_EQ(presses, kRecorderRows);
  // What the marking did not reach is still pending; nothing was marked twice or lost.
  auto pending = capture_.db->pending_browser(-1);
  ASSERT_TRUE(pending);
  EXPECT_EQ(marked + static_cast<std::int64_t>(pending->size()), kLoadClients * kVisitsEach);
}

}  // namespace
