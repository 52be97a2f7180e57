// What the service receives for rows read back from a real store, byte for byte: every stored
// field in its order, nulls, quotes, NUL and both 64-bit extremes. The rows are written behind
// the store's back so their ids and change times are fixed.
#include <gtest/gtest.h>

#include <fstream>

#include "client_fixture.h"
#include "storage/db.h"
#include "support/sqlite_probe.h"
#include "sync/batch_upload.h"
#include "sync/screenshot_file.h"
#include "sync/screenshot_upload.h"

using support::FakeResponse;
using testing_client::ClientFixture;
using namespace std::string_literals;

namespace {

constexpr const char* kDeviceId = "0b8a2c3d-1e2f-8a4b-9c5d-6e7f8a9b0c1d";
// SQLite reads a literal -9223372036854775808 as a real.
constexpr const char* kSqlMin = "(-9223372036854775807 - 1)";
constexpr const char* kSqlMax = "9223372036854775807";

struct UploadBodies : ClientFixture, ::testing::Test {
  void insert(const std::string& sql) { support::SqliteProbe(db_path).exec(sql); }

  std::filesystem::path db_path = dir.path() / "data.db";
  storage::Db::Handle db = *storage::Db::open(db_path);
};

std::string sql_row(std::initializer_list<std::string> columns) {
  std::string joined;
  for (const auto& column : columns) joined += (joined.empty() ? "" : ", ") + column;
  return "(" + joined + ")";
}

TEST_F(UploadBodies, BatchSendsEachPendingRowExactly) {
  // A, NUL, quote, backslash, LF, B; and a lone 0xFF, which is sent as U+FFFD.
  const std::string hostile = "CAST(x'4100225c0a42' AS TEXT)", not_utf8 = "CAST(x'74616209ff' AS TEXT)";
  insert(
      "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid, updated_at) "
      "VALUES " +
      sql_row({kSqlMin, hostile, "NULL", "NULL", kSqlMax, "'a\"1'", kSqlMin}) + ", " +
      sql_row({kSqlMax, "''", not_utf8, kSqlMin, kSqlMin, "'a\\2'", kSqlMax}));
  insert("INSERT INTO keystroke_bucket (ts_bucket, count, client_uuid, updated_at) VALUES " +
         sql_row({kSqlMin, kSqlMax, "'k\"1'", kSqlMax}) + ", " + sql_row({kSqlMax, kSqlMin, "''", kSqlMin}));
  insert(
      "INSERT INTO browser_visit (ts, url, page_title, browser, duration_s, client_uuid, updated_at) "
      "VALUES " +
      sql_row({kSqlMin, hostile, "NULL", "'x\"y'", kSqlMax, "'b1'", kSqlMax}) + ", " +
      sql_row({kSqlMax, "''", "CAST(x'e280a8' AS TEXT)", "NULL", kSqlMin, "'b\"2'", kSqlMin}));
  service.respond_once("POST", "/v1/sync/batch",
                       FakeResponse::json(200, {{"accepted", nlohmann::json::object()}}));

  auto client = this->client();
  ASSERT_TRUE(syncing::sync_batch(client, {.device_id = "d",
                                           .business_id = "b1",
                                           .activity = *db->pending_activity(-1),
                                           .keystrokes = *db->pending_keystrokes(-1),
                                           .browser = *db->pending_browser(-1)}));
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(
      service.requests()[0].body,
      R"({"device_id":"d","business_id":"b1","activity":[)"
      R"({"client_uuid":"a\"1","ts":-9223372036854775808,"app_name":"A\u0000\"\\\nB","window_title":null,)"
      R"("pid":null,"duration_s":9223372036854775807,"updated_at":-9223372036854775808},)"
      R"({"client_uuid":"a\\2","ts":9223372036854775807,"app_name":"","window_title":"tab\t)"
      "\xef\xbf\xbd"
      R"(","pid":-9223372036854775808,"duration_s":-9223372036854775808,"updated_at":9223372036854775807}],)"
      R"("keystrokes":[)"
      R"({"client_uuid":"k\"1","ts_bucket":-9223372036854775808,"count":9223372036854775807,)"
      R"("updated_at":9223372036854775807},)"
      R"({"client_uuid":"","ts_bucket":9223372036854775807,"count":-9223372036854775808,)"
      R"("updated_at":-9223372036854775808}],)"
      R"("browser":[)"
      R"({"client_uuid":"b1","ts":-9223372036854775808,"url":"A\u0000\"\\\nB","page_title":null,"browser":"x\"y",)"
      R"("duration_s":9223372036854775807,"updated_at":9223372036854775807},)"
      R"({"client_uuid":"b\"2","ts":9223372036854775807,"url":"","page_title":")"
      "\xe2\x80\xa8"
      R"(","browser":null,"duration_s":-9223372036854775808,"updated_at":-9223372036854775808}]})");
}

// The prepare body and, when direct upload is unavailable, the form fields.
TEST_F(UploadBodies, ScreenshotSendsItsPendingRowExactly) {
  const std::string image = "RIFF\x10\x10\x10\x10WEBPVP8 abcd"s;
  const auto path = dir.path() / "shot.webp";
  std::ofstream(path, std::ios::binary) << image;
  const std::string file = "'" + path.string() + "'";
  insert(
      "INSERT INTO screenshot (ts, file_path, display_id, width, height, client_uuid, updated_at) VALUES " +
      sql_row({kSqlMin, file, "0", kSqlMax, kSqlMin, "'s1'", kSqlMax}) + ", " +
      sql_row({kSqlMax, file, "NULL", "NULL", "NULL", "'s2'", kSqlMin}));
  const auto rows = *db->pending_screenshots(-1);
  ASSERT_EQ(rows.size(), 2u);
  const std::string md5 = syncing::content_md5(image);
  const struct {
    std::string prepare;
    std::vector<std::pair<std::string, std::string>> fields;
  } expected[] = {
      {R"({"business_id":"b1","client_uuid":"s1","device_id":")"s + kDeviceId +
           R"(","ts":-9223372036854775808,"updated_at":9223372036854775807,"byte_size":20,"content_md5":")" +
           md5 + R"(","width":9223372036854775807,"height":-9223372036854775808,"display_id":0})",
       {{"client_uuid", "s1"},
        {"device_id", kDeviceId},
        {"business_id", "b1"},
        {"ts", "-9223372036854775808"},
        {"updated_at", "9223372036854775807"},
        {"width", "9223372036854775807"},
        {"height", "-9223372036854775808"},
        {"display_id", "0"},
        {"image", image}}},
      {R"({"business_id":"b1","client_uuid":"s2","device_id":")"s + kDeviceId +
           R"(","ts":9223372036854775807,"updated_at":-9223372036854775808,"byte_size":20,"content_md5":")" +
           md5 + R"("})",
       {{"client_uuid", "s2"},
        {"device_id", kDeviceId},
        {"business_id", "b1"},
        {"ts", "9223372036854775807"},
        {"updated_at", "-9223372036854775808"},
        {"image", image}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].client_uuid);
    service.respond_once("POST", "/v1/sync/screenshots/prepare", FakeResponse::text(404, ""));
    service.respond_once("POST", "/v1/sync/screenshots",
                         FakeResponse::json(200, {{"accepted", {rows[i].client_uuid}}}));
    auto client = this->client();
    ASSERT_TRUE(syncing::sync_screenshot(client, rows[i], "b1", kDeviceId, [] { return true; }));
    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2 * (i + 1));
    EXPECT_EQ(sent[2 * i].body, expected[i].prepare);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& part : sent[2 * i + 1].parts) fields.emplace_back(part.name, part.content);
    EXPECT_EQ(fields, expected[i].fields);
  }
}

}  // namespace
