#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "storage/db.h"
#include "storage/rows_json.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace {

using namespace storage;

class DbRows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Db::open(path());
    ASSERT_TRUE(opened) << opened.error().text();
    db_ = std::move(*opened);
  }
  std::filesystem::path path() const { return dir_.path() / "data.db"; }

  support::TempDir dir_;
  Db::Handle db_;
};

ActivitySample activity(std::int64_t ts, std::int64_t duration_s = 10, std::string app = "Editor") {
  return {.ts = ts, .app_name = std::move(app), .duration_s = duration_s};
}

TEST_F(DbRows, RangeReadsAreHalfOpenAndAscending) {
  // Inserted out of order, with one row on each edge of [200, 300).
  for (std::int64_t ts : {300, 250, 199, 200}) {
    ASSERT_TRUE(db_->insert_activity_sample(
        {.ts = ts, .app_name = "App", .window_title = "w" + std::to_string(ts), .pid = ts, .duration_s = 5}));
    ASSERT_TRUE(db_->insert_screenshot({.ts = ts, .file_path = "/s/" + std::to_string(ts), .display_id = 1}));
    ASSERT_TRUE(db_->insert_browser_visit({.ts = ts, .url = "u" + std::to_string(ts), .duration_s = 3}));
    ASSERT_TRUE(db_->add_keystrokes(ts, 1));
  }
  EXPECT_EQ(*db_->activity_between(200, 300),
            (std::vector<ActivitySample>{{200, "App", "w200", 200, 5}, {250, "App", "w250", 250, 5}}));
  EXPECT_EQ(*db_->screenshots_between(200, 300),
            (std::vector<Screenshot>{{200, "/s/200", 1, {}, {}}, {250, "/s/250", 1, {}, {}}}));
  EXPECT_EQ(*db_->browser_visits_between(200, 300),
            (std::vector<BrowserVisit>{{200, "u200", {}, {}, 3}, {250, "u250", {}, {}, 3}}));
  EXPECT_EQ(*db_->keystrokes_between(200, 300), (std::vector<KeystrokeBucket>{{200, 1}, {250, 1}}));
  ASSERT_TRUE(db_->add_keystrokes(250, 6));
  EXPECT_EQ(*db_->keypresses_between(200, 300), 8);
  EXPECT_EQ(*db_->screenshot_count_between(200, 300), 2);
  EXPECT_EQ(*db_->keypresses_between(300, 200), 0);
  EXPECT_EQ(*db_->screenshot_count_between(300, 200), 0);
  EXPECT_TRUE(db_->activity_between(300, 200)->empty());

  std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> spans;
  ASSERT_TRUE(db_->each_activity_span(200, 300, [&](const ActivitySpan& span) {
    spans.emplace_back(span.ts, std::string(span.app_name), span.duration_s);
  }));
  EXPECT_EQ(spans, (decltype(spans){{200, "App", 5}, {250, "App", 5}}));
}

// A range over most of the buckets is summed by reading the table straight through, a narrow one
// through the index: either way the same half-open sum, also at the integers' ends.
TEST_F(DbRows, KeyPressSumsAreTheSameForWideAndNarrowRanges) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(*db_->keypresses_between(kMin, kMax), 0);
  std::map<std::int64_t, std::int64_t> buckets;
  // Written newest first, so that the table's order is not the buckets' order.
  for (std::int64_t minute = 99; minute >= 0; --minute) {
    buckets[minute * 60] = minute + 1;
    ASSERT_TRUE(db_->add_keystrokes(minute * 60, minute + 1));
  }
  auto expected = [&](std::int64_t from, std::int64_t to) {
    std::int64_t sum = 0;
    for (auto [ts, count] : buckets) sum += ts >= from && ts < to ? count : 0;
    return sum;
  };
  const std::pair<std::int64_t, std::int64_t> ranges[] = {
      {kMin, kMax}, {0, 6000},        {60, 5940},       {0, 5940}, {2940, 6000}, {3000, 6001},
      {600, 720},   {659, 661},       {5940, 5941},     {-60, 1},  {6000, kMax}, {kMin, 0},
      {6000, 0},    {kMax - 1, kMax}, {kMin, kMin + 1}, {-600, 60}};
  for (auto [from, to] : ranges)
    EXPECT_EQ(*db_->keypresses_between(from, to), expected(from, to)) << from << ".." << to;
}

// A range over most of the activity is read straight through the table, a narrow one through the
// index: either way the rows of the range in time order, ties in the order written.
TEST_F(DbRows, ActivityReadsAreInTimeOrderForWideAndNarrowRanges) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::vector<ActivitySample> written;
  // Mostly in time order, as recorders write; then older rows and rows of a second already written.
  for (std::int64_t minute = 0; minute < 100; ++minute) written.push_back(activity(minute * 60, 60, "App"));
  for (std::int64_t ts : {1200, 30, 5940, 1200, -60})
    written.push_back(activity(ts, 1, "Late" + std::to_string(written.size())));
  for (const auto& row : written) ASSERT_TRUE(db_->insert_activity_sample(row));
  auto expected = [&](std::int64_t from, std::int64_t to) {
    std::vector<ActivitySample> rows;
    for (const auto& row : written)
      if (row.ts >= from && row.ts < to) rows.push_back(row);
    std::ranges::stable_sort(rows, {}, &ActivitySample::ts);
    return rows;
  };
  const std::pair<std::int64_t, std::int64_t> ranges[] = {
      {kMin, kMax}, {-60, 6000}, {0, 5941}, {1200, 1201}, {600, 1800}, {6000, kMax}, {kMin, -59}, {6000, 0}};
  for (auto [from, to] : ranges)
    EXPECT_EQ(*db_->activity_between(from, to), expected(from, to)) << from << ".." << to;
}

TEST_F(DbRows, SpansOfOneSecondComeInTheOrderTheyWereWritten) {
  // Rows sharing a start second keep their insertion order, whichever index the read walks.
  for (const char* app : {"Terminal", "Editor", "Chat"})
    ASSERT_TRUE(db_->insert_activity_sample(activity(100, 7, app)));
  ASSERT_TRUE(db_->insert_activity_sample(activity(50, 3, "Zed")));
  std::vector<std::string> order;
  ASSERT_TRUE(
      db_->each_activity_span(0, 200, [&](const ActivitySpan& span) { order.emplace_back(span.app_name); }));
  EXPECT_EQ(order, (std::vector<std::string>{"Zed", "Terminal", "Editor", "Chat"}));
}

TEST_F(DbRows, TotalsPerApplicationCoverTheRangeGreatestFirst) {
  for (auto [ts, duration, app] : std::vector<std::tuple<std::int64_t, std::int64_t, std::string>>{
           {99, 500, "Editor"},  // before the range
           {100, 30, "Mail"},
           {110, 20, "Editor"},
           {120, 20, "Editor"},
           {130, 40, "Chat"},
           {140, 40, "Browser"},
           {200, 500, "Mail"}}) {  // at its end
    ASSERT_TRUE(db_->insert_activity_sample(activity(ts, duration, app)));
  }
  EXPECT_EQ(*db_->activity_totals_between(100, 200),
            (std::vector<AppTotal>{{"Browser", 40}, {"Chat", 40}, {"Editor", 40}, {"Mail", 30}}));
  EXPECT_TRUE(db_->activity_totals_between(300, 400)->empty());
}

TEST_F(DbRows, InsertsStampAFreshUploadKeyAndWaitForUpload) {
  auto before = util::now_unix();
  auto first = db_->insert_activity_sample(activity(100));
  auto second = db_->insert_activity_sample(activity(50));
  ASSERT_TRUE(first && second);
  EXPECT_LT(*first, *second);

  auto pending = *db_->pending_activity(500);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_NE(pending[0].client_uuid, pending[1].client_uuid);
  for (const auto& row : pending) {
    auto uuid = util::Uuid::parse(row.client_uuid);
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->version(), 4);
    EXPECT_EQ(uuid->str(), row.client_uuid);
    EXPECT_GE(row.updated_at, before);
    EXPECT_LE(row.updated_at, util::now_unix());
  }
  EXPECT_EQ(pending[0].ts, 100);  // by id, not by ts
}

TEST_F(DbRows, PendingListsHonourTheLimitInIdOrder) {
  for (std::int64_t ts : {30, 20, 10}) {
    ASSERT_TRUE(db_->insert_activity_sample(activity(ts)));
    ASSERT_TRUE(db_->insert_screenshot({.ts = ts, .file_path = "/s/" + std::to_string(ts)}));
    ASSERT_TRUE(db_->insert_browser_visit({.ts = ts, .url = "u", .duration_s = 1}));
    ASSERT_TRUE(db_->add_keystrokes(ts, 2));
  }
  struct Case {
    std::int64_t limit;
    std::vector<std::int64_t> ts;
  };
  for (const auto& c : {Case{0, {}}, Case{2, {30, 20}}, Case{-1, {30, 20, 10}}, Case{500, {30, 20, 10}}}) {
    SCOPED_TRACE(c.limit);
    std::vector<std::int64_t> activity_ts, screenshot_ts, browser_ts, key_ts;
    for (const auto& row : *db_->pending_activity(c.limit)) activity_ts.push_back(row.ts);
    for (const auto& row : *db_->pending_screenshots(c.limit)) screenshot_ts.push_back(row.ts);
    for (const auto& row : *db_->pending_browser(c.limit)) browser_ts.push_back(row.ts);
    for (const auto& row : *db_->pending_keystrokes(c.limit)) key_ts.push_back(row.ts_bucket);
    EXPECT_EQ(activity_ts, c.ts);
    EXPECT_EQ(screenshot_ts, c.ts);
    EXPECT_EQ(browser_ts, c.ts);
    EXPECT_EQ(key_ts, c.ts);
  }
  EXPECT_EQ(*db_->pending_count(), 12);
}

TEST_F(DbRows, MarkSyncedTouchesOnlyTheNamedRowsOfItsTable) {
  ASSERT_TRUE(db_->insert_activity_sample(activity(1)));
  ASSERT_TRUE(db_->insert_activity_sample(activity(2)));
  ASSERT_TRUE(db_->insert_browser_visit({.ts = 1, .url = "u", .duration_s = 1}));
  auto activity_rows = *db_->pending_activity(-1);
  auto browser_uuid = (*db_->pending_browser(-1))[0].client_uuid;

  EXPECT_TRUE(db_->mark_synced(SyncTable::activity_sample, {}));
  EXPECT_TRUE(db_->mark_synced(SyncTable::activity_sample, {browser_uuid, "no-such-row"}));
  EXPECT_EQ(*db_->pending_count(), 3);

  EXPECT_TRUE(db_->mark_synced(SyncTable::activity_sample, {activity_rows[1].client_uuid}));
  auto left = *db_->pending_activity(-1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], activity_rows[0]);
  EXPECT_EQ(*db_->pending_count(), 2);
  // Uploaded rows are still part of the record.
  EXPECT_EQ(db_->activity_between(0, 10)->size(), 2u);
}

TEST_F(DbRows, KeystrokesAddUpInOneBucketUnderItsFirstKey) {
  ASSERT_TRUE(db_->add_keystrokes(60, 3));
  auto first = *db_->pending_keystrokes(-1);
  ASSERT_TRUE(db_->add_keystrokes(60, 4));
  auto grown = *db_->pending_keystrokes(-1);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0].count, 7);
  EXPECT_EQ(grown[0].client_uuid, first[0].client_uuid);

  // An uploaded bucket that gains presses waits for upload again, under the same key.
  ASSERT_TRUE(db_->mark_synced_keystrokes(grown, {grown[0].client_uuid}));
  EXPECT_TRUE(db_->pending_keystrokes(-1)->empty());
  ASSERT_TRUE(db_->add_keystrokes(60, 1));
  auto again = *db_->pending_keystrokes(-1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].client_uuid, first[0].client_uuid);
  EXPECT_EQ(again[0].count, 8);
}

TEST_F(DbRows, KeystrokeMarkSparesBucketsThatGrewOrWereRefused) {
  ASSERT_TRUE(db_->add_keystrokes(60, 5));
  ASSERT_TRUE(db_->add_keystrokes(120, 1));
  ASSERT_TRUE(db_->add_keystrokes(180, 1));
  auto uploaded = *db_->pending_keystrokes(-1);
  ASSERT_TRUE(db_->add_keystrokes(60, 2));  // arrives while the upload is under way

  // The service accepts the first two; the third is refused.
  ASSERT_TRUE(db_->mark_synced_keystrokes(uploaded, {uploaded[0].client_uuid, uploaded[1].client_uuid}));
  auto pending = *db_->pending_keystrokes(-1);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].ts_bucket, 60);
  EXPECT_EQ(pending[0].count, 7);
  EXPECT_EQ(pending[1].ts_bucket, 180);
}

TEST_F(DbRows, DeadScreenshotLeavesTheUploadQueueButNotTheRecord) {
  ASSERT_TRUE(db_->insert_screenshot({.ts = 10, .file_path = "/s/a.webp", .width = 640, .height = 480}));
  ASSERT_TRUE(db_->insert_screenshot({.ts = 20, .file_path = "/s/b.webp"}));
  auto pending = *db_->pending_screenshots(-1);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].width, 640);

  ASSERT_TRUE(db_->mark_screenshot_dead(pending[0].client_uuid));
  auto left = *db_->pending_screenshots(-1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].file_path, "/s/b.webp");
  EXPECT_EQ(*db_->pending_count(), 1);
  EXPECT_EQ(db_->screenshots_between(0, 100)->size(), 2u);
}

TEST_F(DbRows, ScreenshotMembershipIsByExactPathText) {
  ASSERT_TRUE(db_->insert_screenshot({.ts = 1, .file_path = "/c/screenshots/a.webp"}));
  EXPECT_TRUE(*db_->has_screenshot("/c/screenshots/a.webp"));
  EXPECT_FALSE(*db_->has_screenshot("/c/screenshots//a.webp"));
  EXPECT_FALSE(*db_->has_screenshot("/c/screenshots/../screenshots/a.webp"));
}

TEST_F(DbRows, OverlapCountsOnlyTheSecondsInsideTheRange) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> samples;  // ts, duration
    std::int64_t expected;
  };
  for (const auto& c :
       {Case{"starts before", {{50, 100}}, 50}, Case{"ends after", {{150, 100}, {190, 5}}, 55},
        Case{"starts at the end", {{200, 10}}, 0}, Case{"ends at the start", {{90, 10}}, 0},
        Case{"zero length", {{150, 0}}, 0}, Case{"covers all", {{0, 1000}}, 100}, Case{"none", {}, 0}}) {
    SCOPED_TRACE(c.name);
    support::SqliteProbe(path()).exec("DELETE FROM activity_sample");
    for (auto [ts, duration] : c.samples) ASSERT_TRUE(db_->insert_activity_sample(activity(ts, duration)));
    EXPECT_EQ(*db_->activity_seconds_overlapping(100, 200), c.expected);
  }
}

TEST_F(DbRows, RowOfTheWrongTypeFailsTheWholeRead) {
  ASSERT_TRUE(db_->insert_activity_sample(activity(1)));
  support::SqliteProbe(path()).exec(
      "INSERT INTO activity_sample (ts, app_name, pid, duration_s) VALUES (2, 'App', 'not a pid', 1)");
  auto rows = db_->activity_between(0, 10);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().kind(), DbError::Kind::binding);
  EXPECT_NE(rows.error().text().find("pid"), std::string::npos) << rows.error().text();
  EXPECT_FALSE(db_->pending_activity(-1));
  EXPECT_TRUE(db_->activity_totals_between(0, 10));  // pid is not read there

  support::SqliteProbe(path()).exec("UPDATE activity_sample SET duration_s = 'long' WHERE ts = 1");
  auto totals = db_->activity_totals_between(0, 10);
  ASSERT_FALSE(totals);
  EXPECT_NE(totals.error().text().find("duration_s"), std::string::npos) << totals.error().text();
  auto spans = db_->each_activity_span(0, 10, [](const ActivitySpan&) {});
  ASSERT_FALSE(spans);
  EXPECT_NE(spans.error().text().find("duration_s"), std::string::npos) << spans.error().text();
}

TEST_F(DbRows, CallersOnManyThreadsAreSerialised) {
  constexpr int kThreads = 4, kRows = 100;
  {
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int i = 0; i < kRows; ++i) {
          EXPECT_TRUE(db_->insert_activity_sample(activity(t * kRows + i)));
          EXPECT_TRUE(db_->add_keystrokes(i, 1));
          EXPECT_TRUE(db_->pending_count());
        }
      });
    }
  }
  EXPECT_EQ(db_->activity_between(0, kThreads * kRows)->size(), std::size_t{kThreads * kRows});
  auto buckets = *db_->keystrokes_between(0, kRows);
  ASSERT_EQ(buckets.size(), std::size_t{kRows});
  for (const auto& bucket : buckets) EXPECT_EQ(bucket.count, kThreads);
}

TEST(RowsJson, FieldsInOrderWithNullForAbsentValues) {
  nlohmann::ordered_json sample = ActivitySample{.ts = 5, .app_name = "Editor", .pid = 7, .duration_s = 60};
  EXPECT_EQ(sample.dump(), R"({"ts":5,"app_name":"Editor","window_title":null,"pid":7,"duration_s":60})");
  nlohmann::ordered_json visit =
      PendingBrowser{{.ts = 1, .url = "https://a.example", .browser = "Chrome", .duration_s = 2}, "u", 3};
  EXPECT_EQ(visit.dump(),
            R"({"client_uuid":"u","ts":1,"url":"https://a.example","page_title":null,"browser":"Chrome",)"
            R"("duration_s":2,"updated_at":3})");
  nlohmann::ordered_json shot = Screenshot{.ts = 1, .file_path = "/s/a.webp", .display_id = 0};
  EXPECT_EQ(shot.dump(), R"({"ts":1,"file_path":"/s/a.webp","display_id":0,"width":null,"height":null})");
}

}  // namespace
