// Rows held while the store cannot take them: the bounded queue on its own, and the keeper that holds
// what a small full tmpfs refuses and writes it, in order and once, when there is room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/db.h"
#include "storage/held_rows.h"
#include "storage/row_keeper.h"
#include "support/small_disk.h"
#include "support/sqlite_probe.h"

namespace {

using namespace storage;

HeldRow activity_row(std::int64_t ts, std::size_t title_bytes = 0) {
  return {ActivitySample{
              .ts = ts, .app_name = "Editor", .window_title = std::string(title_bytes, 't'), .duration_s = 5},
          "uuid-" + std::to_string(ts)};
}

std::vector<std::int64_t> held_times(const HeldRows& held) {
  std::vector<std::int64_t> times;
  for (const auto& row : held.rows()) times.push_back(std::get<ActivitySample>(row.row).ts);
  return times;
}

std::size_t lines_with(const std::string& log, const std::string& text) {
  std::size_t count = 0;
  for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

TEST(HeldRows, KeepsTheOrderAndTakesOutOnlyWhatWasWritten) {
  HeldRows held;
  testing::internal::CaptureStderr();
  held.hold({activity_row(1), activity_row(2)}, "the disk is full");
  held.hold({activity_row(3)}, "the disk is full");
  EXPECT_EQ(held_times(held), (std::vector<std::int64_t>{1, 2, 3}));
  held.written(2);
  EXPECT_EQ(held_times(held), (std::vector<std::int64_t>{3}));
  held.written(1);
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.bytes(), 0u);
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines_with(log, "recording is held in memory until the store takes it: the disk is full"), 1u)
      << log;
  EXPECT_EQ(lines_with(log, "3 rows were held; the store took them"), 1u) << log;
  EXPECT_EQ(lines_with(log, "dropped"), 0u) << log;
}

TEST(HeldRows, PastTheBoundTheOldestGoWithOneLineSayingHowMany) {
  struct Case {
    const char* what;
    std::size_t max_rows;
    std::size_t max_bytes;
    std::size_t title_bytes;
  };
  for (auto c :
       {Case{"rows", 3, HeldRows::kMaxBytes, 0}, Case{"bytes", 100, 3 * (sizeof(HeldRow) + 1100), 1000}}) {
    SCOPED_TRACE(c.what);
    HeldRows held(c.max_rows, c.max_bytes);
    testing::internal::CaptureStderr();
    for (std::int64_t ts = 1; ts <= 5; ++ts) held.hold({activity_row(ts, c.title_bytes)}, "full");
    EXPECT_EQ(held_times(held), (std::vector<std::int64_t>{3, 4, 5}));
    EXPECT_LE(held.bytes(), c.max_bytes);
    // The seconds the dropped rows covered, for the person to be told.
    EXPECT_EQ(held.lost(), (LostRows{.rows = 2, .from = 1, .to = 2 + 5}));
    held.written(3);
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_with(log, "dropped"), 1u) << log;
    EXPECT_EQ(lines_with(log, "5 rows were held; the store took them; the oldest 2 were dropped"), 1u) << log;
  }
}

TEST(HeldRows, RowsNeverWrittenAreSaidLostAtTheEnd) {
  testing::internal::CaptureStderr();
  {
    HeldRows held;
    held.hold({activity_row(1), activity_row(2)}, "full");
  }
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines_with(log, "2 rows were held; 2 rows are lost"), 1u) << log;
}

class FullStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.why_not();
    auto opened = Db::open(path());
    ASSERT_TRUE(opened) << opened.error().text();
    db_ = std::move(*opened);
    keeper_.attach(db_);
  }
  std::filesystem::path path() const { return disk_.path() / "data.db"; }

  // Rows of every kind, with titles long enough to need new pages.
  static std::vector<RecordedRow> rows_at(std::int64_t ts) {
    const std::string title(1500, static_cast<char>('a' + ts % 26));
    return {ActivitySample{.ts = ts, .app_name = "Editor", .window_title = title, .duration_s = 1},
            KeystrokeBucket{.ts_bucket = ts - ts % 60, .count = 1},
            BrowserVisit{.ts = ts, .url = "https://example.test/" + std::to_string(ts), .page_title = title}};
  }

  support::SmallDisk disk_{"4m"};
  Db::Handle db_;
  RowKeeper keeper_;
};

TEST_F(FullStore, WhatTheFullDiskRefusesIsHeldAndWrittenInOrderOnceThereIsRoom) {
  ASSERT_TRUE(keeper_.record(rows_at(1000)));
  disk_.fill();
  testing::internal::CaptureStderr();
  std::int64_t ts = 1001;
  for (; ts < 4000 && keeper_.held().rows == 0; ++ts) ASSERT_TRUE(keeper_.record(rows_at(ts)));
  ASSERT_GT(keeper_.held().rows, 0u) << "the full disk never refused a row";
  EXPECT_EQ(keeper_.failure(), HoldCause::no_room);
  // Once rows are held, every later row joins them, whatever the disk says, to keep the order.
  const std::int64_t first_held = ts - 1;
  for (const auto end = ts + 20; ts < end; ++ts) {
    auto recorded = keeper_.record(rows_at(ts));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, RowKeeper::Recorded::held);
  }
  EXPECT_FALSE(keeper_.write_held());
  EXPECT_GE(keeper_.held().rows, static_cast<std::size_t>(3 * (ts - first_held)));
  // The browser extension is asked to send again rather than held.
  auto refused = keeper_.record(rows_at(ts), RowKeeper::OnFailure::refuse);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(is_full_disk(refused.error()));

  disk_.make_room();
  ASSERT_TRUE(keeper_.write_held());
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(keeper_.held().rows, 0u);
  EXPECT_EQ(keeper_.failure(), std::nullopt);
  EXPECT_EQ(lines_with(log, "the store took them"), 1u) << log;

  // Every row once, in the order recorded; each key minute counted once per row of it.
  support::SqliteProbe probe(path());
  const auto count = ts - 1000;
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM activity_sample"), count);
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM browser_visit"), count);
  EXPECT_EQ(probe.integer("SELECT COUNT(DISTINCT ts) FROM activity_sample"), count);
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM activity_sample a JOIN activity_sample b ON b.id = a.id + 1 "
                          "WHERE b.ts <> a.ts + 1"),
            0);
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM browser_visit a JOIN browser_visit b ON b.id = a.id + 1 "
                          "WHERE b.ts <> a.ts + 1"),
            0);
  EXPECT_EQ(probe.integer("SELECT SUM(count) FROM keystroke_bucket"), count);
}

}  // namespace
