// The export files and the list answers of a store seeded with hostile values, byte for byte
// against files kept under export_golden/. ORV_WRITE_GOLDEN=1 rewrites those files instead of
// comparing (only ever from a build whose output is known to be right).
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "command_fixture.h"
#include "support/sqlite_probe.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::string_literals;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// The hostile rows lie before kBadText; rows whose text is not UTF-8 from there on, rows with a
// value of the wrong type from kWrongType on, one table per kWrongTypeStep.
constexpr std::int64_t kBadText = 1'000'000'000'000'000;
constexpr std::int64_t kWrongType = 2'000'000'000'000'000;
constexpr std::int64_t kWrongTypeStep = 1000;

const std::vector<storage::ActivitySample> kActivity = {
    {.ts = kMin, .app_name = "first", .window_title = "", .pid = 0, .duration_s = 0},
    {.ts = -5, .app_name = "", .duration_s = -1},
    {.ts = 1, .app_name = "a,b", .window_title = "say \"hi\", twice \"\"", .pid = kMin, .duration_s = kMax},
    {.ts = 2, .app_name = "line\nbreak\r\nend\r", .pid = kMax, .duration_s = 1},
    {.ts = 3,
     .app_name = "nul\0byte"s,
     .window_title = "tab\there \x01\x1f\x7f"s,
     .pid = -7,
     .duration_s = 2},
    {.ts = 3, .app_name = "Térm 終端 🚀", .window_title = "\u2028 / back\\slash", .pid = 42, .duration_s = 60},
    {.ts = 1'700'000'000,
     .app_name = "Editor",
     .window_title = "main.cpp — Editor",
     .pid = 1,
     .duration_s = 59},
};

const std::vector<storage::Screenshot> kScreenshots = {
    {.ts = -1, .file_path = "/s/a,b \"c\".webp"},
    {.ts = 0, .file_path = "", .display_id = kMin, .width = 0, .height = kMax},
    {.ts = 7, .file_path = "/s/new\nline\0nul/ü.webp"s, .display_id = 1, .width = 1280, .height = 800},
};

const std::vector<storage::BrowserVisit> kVisits = {
    {.ts = kMin, .url = "https://e.test/?q=a,b&x=\"y\"", .duration_s = kMin},
    {.ts = 4, .url = "", .page_title = "Ünïcödé — 日本\n", .browser = "chrome", .duration_s = kMax},
    {.ts = 4, .url = "nul\0"s, .page_title = "\"\"", .browser = "", .duration_s = 0},
    {.ts = 5, .url = "https://e.test/\r", .page_title = ",", .browser = "fire,fox", .duration_s = 3},
    {.ts = kMax, .url = "https://never.test", .duration_s = 1},  // at the range's end: outside
};

const std::vector<std::pair<std::int64_t, std::int64_t>> kKeystrokes = {
    {kMin, 0}, {-60, -3}, {0, kMax}, {60, 1}, {120, 5}};

class ExportGolden : public support::CommandFixture {
 protected:
  void SetUp() override {
    start(/*personal=*/true);
    fs::create_directories(out_);
    auto db = capture().db;
    for (const auto& row : kActivity) ASSERT_TRUE(db->insert_activity_sample(row));
    for (const auto& row : kScreenshots) ASSERT_TRUE(db->insert_screenshot(row));
    for (const auto& row : kVisits) ASSERT_TRUE(db->insert_browser_visit(row));
    for (const auto& [ts, count] : kKeystrokes) ASSERT_TRUE(db->add_keystrokes(ts, count));
  }

  json args(std::int64_t from, std::int64_t to) const {
    return {{"dir", out_.string()}, {"fromTs", from}, {"toTs", to}};
  }

  std::string exported(const std::string& name) const {
    auto text = util::read_file(out_ / name);
    EXPECT_TRUE(text) << name;
    return text ? *text : std::string();
  }

  // An answer as the page receives it.
  std::string answer(const std::string& name, std::int64_t from, std::int64_t to) {
    json range = {{"fromTs", from}, {"toTs", to}};
    return value(name, range).dump(-1, ' ', false, json::error_handler_t::replace);
  }

  static void expect_golden(const std::string& name, const std::string& actual) {
    const fs::path file = fs::path(ORV_EXPORT_GOLDEN_DIR) / name;
    if (std::getenv("ORV_WRITE_GOLDEN")) {
      fs::create_directories(file.parent_path());
      ASSERT_TRUE(util::write_file_atomic(file, actual)) << file;
      return;
    }
    auto golden = util::read_file(file);
    ASSERT_TRUE(golden) << file;
    EXPECT_EQ(actual, *golden) << name;
  }

  void expect_csv_goldens(const std::string& folder) const {
    for (const char* name :
         {"activity_sample.csv", "keystroke_bucket.csv", "screenshot.csv", "browser_visit.csv"})
      expect_golden(folder + name, exported(name));
  }

  fs::path out_ = dir_.path() / "export";
};

TEST_F(ExportGolden, EveryFileAndListAnswerKeepsItsBytes) {
  EXPECT_EQ(value("export_csv", args(kMin, kBadText))["files"].dump(),
            R"([{"name":"activity_sample.csv","rows":7},{"name":"keystroke_bucket.csv","rows":5},)"
            R"({"name":"screenshot.csv","rows":3},{"name":"browser_visit.csv","rows":4}])");
  expect_csv_goldens("");
  EXPECT_EQ(value("export_json", args(kMin, kBadText))["files"].dump(),
            R"([{"name":"orvalune_export.json","rows":19}])");
  expect_golden("orvalune_export.json", exported("orvalune_export.json"));

  expect_golden("browser_visits.json", answer("browser_visits", kMin, kBadText));
  expect_golden("screenshot_list.json", answer("screenshot_list", kMin, kBadText));
  expect_golden("keystroke_buckets.json", answer("keystroke_buckets", kMin, kBadText));
}

TEST_F(ExportGolden, RowsWaitingForUploadReadBackWhole) {
  auto db = capture().db;
  auto activity = db->pending_activity(100);
  ASSERT_TRUE(activity);
  ASSERT_EQ(activity->size(), kActivity.size());
  for (std::size_t i = 0; i < kActivity.size(); ++i) {
    const auto& row = (*activity)[i];
    EXPECT_EQ((storage::ActivitySample{row.ts, row.app_name, row.window_title, row.pid, row.duration_s}),
              kActivity[i]);
  }
  auto visits = db->pending_browser(100);
  ASSERT_TRUE(visits);
  ASSERT_EQ(visits->size(), kVisits.size());
  for (std::size_t i = 0; i < kVisits.size(); ++i) {
    const auto& row = (*visits)[i];
    EXPECT_EQ((storage::BrowserVisit{row.ts, row.url, row.page_title, row.browser, row.duration_s}),
              kVisits[i]);
  }
  auto shots = db->pending_screenshots(100);
  ASSERT_TRUE(shots);
  ASSERT_EQ(shots->size(), kScreenshots.size());
  for (std::size_t i = 0; i < kScreenshots.size(); ++i) {
    const auto& row = (*shots)[i];
    EXPECT_EQ((storage::Screenshot{row.ts, row.file_path, row.display_id, row.width, row.height}),
              kScreenshots[i]);
  }
  auto keys = db->pending_keystrokes(100);
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), kKeystrokes.size());
  for (std::size_t i = 0; i < kKeystrokes.size(); ++i)
    EXPECT_EQ(std::pair((*keys)[i].ts_bucket, (*keys)[i].count), kKeystrokes[i]);
}

// CSV keeps the bytes as stored; the JSON file refuses them and is not written; the answers
// carry the replacement character.
TEST_F(ExportGolden, TextThatIsNotUtf8) {
  auto db = capture().db;
  const std::string bad = "ok\xff\xfe tail\xe2\x82";
  ASSERT_TRUE(
      db->insert_activity_sample({.ts = kBadText, .app_name = bad, .window_title = bad, .duration_s = 1}));
  ASSERT_TRUE(db->insert_screenshot({.ts = kBadText, .file_path = bad}));
  ASSERT_TRUE(db->insert_browser_visit({.ts = kBadText, .url = bad, .page_title = bad, .browser = bad}));

  value("export_csv", args(kBadText, kWrongType));
  expect_csv_goldens("not_utf8/");
  EXPECT_EQ(error("export_json", args(kBadText, kWrongType)),
            "[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xFF");
  EXPECT_FALSE(fs::exists(out_ / "orvalune_export.json"));
  expect_golden("not_utf8/browser_visits.json", answer("browser_visits", kBadText, kWrongType));
  expect_golden("not_utf8/screenshot_list.json", answer("screenshot_list", kBadText, kWrongType));
}

template <class Rows>
std::string error_text(const storage::DbResult<Rows>& read) {
  return read ? "read" : read.error().text();
}

// A value of the wrong type (the store's columns are not strict) fails the read and names the
// column, in every reader of the table.
TEST_F(ExportGolden, AValueOfTheWrongTypeNamesItsColumn) {
  using Pending = std::string (*)(storage::Db&);
  const struct {
    std::string insert;
    std::string error;
    std::string pending_error;  // the upload's reader starts with client_uuid
    Pending pending;
    std::vector<std::string> lists;
  } cases[] = {
      {"INSERT INTO activity_sample (ts, app_name, duration_s, client_uuid) VALUES ({}, x'00', 1, 'u1')",
       "invalid column type blob at index 1 (app_name), expected text",
       "invalid column type blob at index 2 (app_name), expected text",
       [](storage::Db& db) { return error_text(db.pending_activity(100)); },
       {}},
      {"INSERT INTO keystroke_bucket (ts_bucket, count, client_uuid) VALUES ({}, 'three', 'u2')",
       "invalid column type text at index 1 (count), expected integer",
       "invalid column type text at index 2 (count), expected integer",
       [](storage::Db& db) { return error_text(db.pending_keystrokes(100)); },
       {"keystroke_buckets"}},
      {"INSERT INTO screenshot (ts, file_path, width, client_uuid) VALUES ({}, 'f', 1.5, 'u3')",
       "invalid column type real at index 3 (width), expected integer",
       "invalid column type real at index 4 (width), expected integer",
       [](storage::Db& db) { return error_text(db.pending_screenshots(100)); },
       {"screenshot_list"}},
      {"INSERT INTO browser_visit (ts, url, duration_s, client_uuid) VALUES ({}, 'u', 'long', 'u4')",
       "invalid column type text at index 4 (duration_s), expected integer",
       "invalid column type text at index 5 (duration_s), expected integer",
       [](storage::Db& db) { return error_text(db.pending_browser(100)); },
       {"browser_visits"}},
  };
  support::SqliteProbe probe(capture().directory() / "data.db");
  std::int64_t from = kWrongType;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.insert);
    probe.exec(fmt::format(fmt::runtime(c.insert), from));
    EXPECT_EQ(error("export_csv", args(from, from + kWrongTypeStep)), c.error);
    EXPECT_EQ(error("export_json", args(from, from + kWrongTypeStep)), c.error);
    for (const auto& list : c.lists) EXPECT_EQ(error(list, {{"fromTs", from}, {"toTs", from + 1}}), c.error);
    EXPECT_EQ(c.pending(*capture().db), c.pending_error);
    from += kWrongTypeStep;
  }
}

}  // namespace
