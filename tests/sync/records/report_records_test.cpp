#include "sync/records/report_records.h"

#include <gtest/gtest.h>

namespace {

using namespace records;
using util::record::decode;
using util::record::encode;

template <class T>
std::string refusal(std::string_view text) {
  T value{};
  auto error = util::record::decode_into(text, value);
  return error ? error->message : "accepted";
}

TEST(ReportPeriod, ObjectAndArrayFormsAreTheSamePeriod) {
  auto object = decode<ReportPeriod>(
      R"({"from_date": "2026-03-01", "to_date": "2026-03-07", "timezone": "Europe/Berlin",
          "from": 1772319600, "to": 1772924400, "label": "ignored"})");
  auto array =
      decode<ReportPeriod>(R"(["2026-03-01", "2026-03-07", "Europe/Berlin", 1772319600, 1772924400])");
  ASSERT_TRUE(object) << object.error();
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(*object, *array);
  const std::string expected =
      "https://svc/v1/reports/employees/u1/activity?business_id=b1&from_date=2026-03-01&to_date=2026-03-07"
      "&timezone=Europe%2FBerlin&from=1772319600&to=1772924400";
  EXPECT_EQ(append_period_query(*object, "https://svc/v1/reports/employees/u1/activity?business_id=b1"),
            expected);
  EXPECT_EQ(append_period_query(*array, "https://svc/v1/reports/employees/u1/activity?business_id=b1"),
            expected);
}

TEST(ReportPeriod, RefusesMalformedPeriods) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"from_date": "a", "to_date": "b", "from": 1, "to": 2})", "missing field `timezone`"},
      {R"({"from_date": "a", "timezone": "z", "to": 2})", "missing field `to_date`"},
      {R"({"from_date": "a", "to_date": "b", "timezone": "z", "from": 1.5, "to": 2})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"({"from_date": "a", "to_date": "b", "timezone": "z", "from": "1", "to": 2})",
       R"(invalid type: string "1", expected i64)"},
      {R"({"from_date": "a", "to_date": "b", "timezone": "z", "from": null, "to": 2})",
       "invalid type: null, expected i64"},
      {R"({"from_date": null, "to_date": "b", "timezone": "z", "from": 1, "to": 2})",
       "invalid type: null, expected a string"},
      {R"(["a", "b", "z", 1])", "invalid length 4, expected struct ReportPeriod with 5 elements"},
      {R"(["a", "b", "z", 1, 2, 3])", "trailing characters"},
      {R"(["a", "b", "z", "1", 2])", R"(invalid type: string "1", expected i64)"},
      {R"(null)", "invalid type: null, expected struct ReportPeriod"},
      {R"("2026-03-01")", R"(invalid type: string "2026-03-01", expected struct ReportPeriod)"},
      {R"(7)", "invalid type: integer `7`, expected struct ReportPeriod"},
      {R"(false)", "invalid type: boolean `false`, expected struct ReportPeriod"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(refusal<ReportPeriod>(text), expected) << text;
}

TEST(ReportPeriod, WritesQueryPairsFormEncoded) {
  struct Case {
    ReportPeriod period;
    const char* url;
    const char* expected;
  };
  const Case cases[] = {
      {{"2026-03-01", "2026-03-07", "America/Argentina/Buenos_Aires", -5, 0},
       "https://svc/r",
       "https://svc/r?from_date=2026-03-01&to_date=2026-03-07&timezone=America%2FArgentina%2FBuenos_Aires"
       "&from=-5&to=0"},
      {{"a b", "x+y&z=1", "*-._~é", 10, -9223372036854775807 - 1},
       "https://svc/r?",
       "https://svc/r?from_date=a+b&to_date=x%2By%26z%3D1&timezone=*-._%7E%C3%A9&from=10"
       "&to=-9223372036854775808"},
      {{"", "", "", 200, 100},
       "https://svc/r?limit=5&offset=0",
       "https://svc/r?limit=5&offset=0&from_date=&to_date=&timezone=&from=200&to=100"},
  };
  for (const auto& [period, url, expected] : cases) EXPECT_EQ(append_period_query(period, url), expected);
}

constexpr const char* kFullLine =
    R"({"id": "u1", "email": "a@b.c", "username": "al", "display_name": "Al", "role": "admin",
        "can_manage_account": true, "can_remove_membership": false, "last_seen": 1700000000,
        "active_today_s": 3600, "active_yesterday_s": 7200, "screenshots_today": 12,
        "screenshots_yesterday": 30, "focus_pct_today": 85, "team": "x"})";

TEST(RosterRecords, ReadsAndWritesLines) {
  auto full = decode<RosterEntry>(kFullLine);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(encode(*full),
            R"({"id":"u1","email":"a@b.c","username":"al","display_name":"Al","role":"admin",)"
            R"("can_manage_account":true,"can_remove_membership":false,"last_seen":1700000000,)"
            R"("active_today_s":3600,"active_yesterday_s":7200,"screenshots_today":12,)"
            R"("screenshots_yesterday":30,"focus_pct_today":85})");

  auto sparse = decode<RosterResp>(
      R"({"employees": [{"id": "u2", "display_name": "Bo", "role": "member", "can_manage_account": null,
                         "active_today_s": 0, "active_yesterday_s": 5, "screenshots_today": 1}]})");
  ASSERT_TRUE(sparse) << sparse.error();
  EXPECT_EQ(encode(sparse->employees),
            R"([{"id":"u2","email":"","username":"","display_name":"Bo","role":"member","last_seen":null,)"
            R"("active_today_s":0,"active_yesterday_s":5,"screenshots_today":1,"screenshots_yesterday":0,)"
            R"("focus_pct_today":null}])");
  EXPECT_EQ(decode<RosterEntry>(encode(*full)).value(), *full);
}

TEST(RosterRecords, PositionalLineNeedsAllThirteenValues) {
  auto line = decode<RosterEntry>(R"(["u", "", "", "U", "owner", null, null, null, 1, 2, 3, 4, null])");
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->screenshots_yesterday.value, 4);
  EXPECT_EQ(refusal<RosterEntry>(R"(["u", "", "", "U", "owner", null, null, null, 1, 2, 3, 4])"),
            "invalid length 12, expected struct RosterEntry with 13 elements");
  // The count names the first missing field without a declared default (`display_name`).
  EXPECT_EQ(refusal<RosterEntry>(R"(["u"])"),
            "invalid length 3, expected struct RosterEntry with 13 elements");
}

TEST(RosterRecords, NumbersThePageCannotHoldAreWrittenAsNull) {
  // The page reads numbers as doubles: beyond ±(2^53 - 1) they would change, so they are unknown,
  // and the other lines and numbers stay as sent.
  auto roster = decode<RosterResp>(
      R"({"employees": [
          {"id": "a", "display_name": "A", "role": "r", "last_seen": 1e21, "active_today_s": 1e21,
           "active_yesterday_s": 9007199254740992, "screenshots_today": -18446744073709551616,
           "screenshots_yesterday": 1.5, "focus_pct_today": 1e400},
          {"id": "b", "display_name": "B", "role": "r", "last_seen": 9007199254740991,
           "active_today_s": -9007199254740991, "active_yesterday_s": 2e3, "screenshots_today": 0,
           "focus_pct_today": 7}]})");
  ASSERT_TRUE(roster) << roster.error();
  EXPECT_EQ(encode(roster->employees),
            R"([{"id":"a","email":"","username":"","display_name":"A","role":"r","last_seen":null,)"
            R"("active_today_s":null,"active_yesterday_s":null,"screenshots_today":null,)"
            R"("screenshots_yesterday":null,"focus_pct_today":null},)"
            R"({"id":"b","email":"","username":"","display_name":"B","role":"r",)"
            R"("last_seen":9007199254740991,"active_today_s":-9007199254740991,"active_yesterday_s":2000,)"
            R"("screenshots_today":0,"screenshots_yesterday":0,"focus_pct_today":7}])");
  // What is not a number at all still breaks the record.
  EXPECT_EQ(refusal<RosterEntry>(R"({"id": "a", "display_name": "A", "role": "r", "active_today_s": "1",
                                     "active_yesterday_s": 0, "screenshots_today": 0})"),
            "invalid type: string \"1\", expected i64");
  EXPECT_EQ(refusal<RosterEntry>(R"({"id": "a", "display_name": "A", "role": "r", "active_today_s": null,
                                     "active_yesterday_s": 0, "screenshots_today": 0})"),
            "invalid type: null, expected i64");
}

TEST(RosterRecords, RefusesBrokenRosters) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing field `employees`"},
      {R"({"employees": null})", "invalid type: null, expected a sequence"},
      {R"({"employees": [{"id": "u", "display_name": "U", "role": "r", "active_today_s": 0,
                          "active_yesterday_s": 0}]})",
       "missing field `screenshots_today`"},
      {R"({"employees": [{"id": "u", "display_name": "U", "role": "r", "active_today_s": 0,
                          "active_yesterday_s": 0, "screenshots_today": 0, "email": null}]})",
       "invalid type: null, expected a string"},
      {R"({"employees": []} x)", "trailing characters"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(refusal<RosterResp>(text), expected) << text;
  EXPECT_TRUE(decode<RosterResp>(R"({"employees": []})")->employees.empty());
}

TEST(EmployeeReports, EmptyAnswersAreEmptyReports) {
  EXPECT_EQ(encode(decode<EmployeeActivity>("{}").value()), R"({"samples":[],"breakdown":[]})");
  EXPECT_EQ(encode(decode<EmployeeActivity>("[]").value()), R"({"samples":[],"breakdown":[]})");
  EXPECT_EQ(encode(decode<KeystrokesResp>("{}")->buckets), "[]");
  EXPECT_EQ(encode(decode<BrowserResp>("{}")->visits), "[]");
  EXPECT_EQ(encode(decode<ScreenshotPage>("{}").value()), R"({"screenshots":[],"limit":0,"offset":0})");
}

TEST(EmployeeReports, WritesRowsInTableOrderWithNullsAndWithoutUnknownKeys) {
  auto activity = decode<EmployeeActivity>(
      R"({"samples": [{"ts": 1, "app_name": "Code", "duration_s": 60, "pid": 7},
                      {"ts": 2, "app_name": "Term", "window_title": null, "duration_s": 5},
                      {"ts": 3, "app_name": "Web", "window_title": "Docs", "duration_s": 9}],
          "breakdown": [{"app_name": "Code", "duration_s": 60, "share": 0.5}], "total": 74})");
  ASSERT_TRUE(activity) << activity.error();
  EXPECT_EQ(encode(*activity),
            R"({"samples":[{"ts":1,"app_name":"Code","window_title":null,"duration_s":60},)"
            R"({"ts":2,"app_name":"Term","window_title":null,"duration_s":5},)"
            R"({"ts":3,"app_name":"Web","window_title":"Docs","duration_s":9}],)"
            R"("breakdown":[{"app_name":"Code","duration_s":60}]})");

  auto keys = decode<KeystrokesResp>(R"({"buckets": [{"ts_bucket": 60, "count": 4}, [120, 0]]})");
  ASSERT_TRUE(keys) << keys.error();
  EXPECT_EQ(encode(keys->buckets), R"([{"ts_bucket":60,"count":4},{"ts_bucket":120,"count":0}])");

  auto visits = decode<BrowserResp>(R"({"visits": [{"ts": 5, "url": "https://a.b", "duration_s": 15}]})");
  ASSERT_TRUE(visits) << visits.error();
  EXPECT_EQ(encode(visits->visits),
            R"([{"ts":5,"url":"https://a.b","page_title":null,"browser":null,"duration_s":15}])");

  auto page = decode<ScreenshotPage>(
      R"({"screenshots": [{"client_uuid": "c1", "ts": 9, "byte_size": 4096, "url": "x"},
                          {"client_uuid": "c2", "ts": 10, "byte_size": 1, "width": 800, "height": 600,
                           "display_id": 0}], "limit": 50, "offset": 100})");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(encode(*page),
            R"({"screenshots":[{"client_uuid":"c1","ts":9,"byte_size":4096,"width":null,"height":null,)"
            R"("display_id":null},{"client_uuid":"c2","ts":10,"byte_size":1,"width":800,"height":600,)"
            R"("display_id":0}],"limit":50,"offset":100})");
  EXPECT_EQ(decode<ScreenshotPage>(encode(*page)).value(), *page);
}

TEST(EmployeeReports, OneBadRowFailsTheWholeAnswer) {
  EXPECT_EQ(refusal<EmployeeActivity>(R"({"samples": null})"), "invalid type: null, expected a sequence");
  EXPECT_EQ(refusal<EmployeeActivity>(
                R"({"samples": [{"ts": 1, "app_name": "A", "duration_s": 1},
                                {"ts": 2, "app_name": "B", "duration_s": 1.5}]})"),
            "invalid type: floating point `1.5`, expected i64");
  EXPECT_EQ(refusal<EmployeeActivity>(R"({"breakdown": [{"app_name": "A"}]})"), "missing field `duration_s`");
  EXPECT_EQ(refusal<ScreenshotPage>(R"({"screenshots": [{"client_uuid": "c", "ts": 1}]})"),
            "missing field `byte_size`");
  EXPECT_EQ(refusal<ScreenshotPage>(R"({"screenshots": [["c", 1, 2, null, null]]})"),
            "invalid length 5, expected struct ScreenshotMetaRow with 6 elements");
  EXPECT_EQ(refusal<KeystrokesResp>(R"({"buckets": [[60]]})"),
            "invalid length 1, expected struct KeystrokeBucketRow with 2 elements");
  EXPECT_EQ(refusal<BrowserResp>(R"({"visits": [], "visits": []})"), "duplicate field `visits`");
  EXPECT_EQ(refusal<BrowserResp>(R"({"visits": [{"ts": 1, "url": null, "duration_s": 1}]})"),
            "invalid type: null, expected a string");
}

}  // namespace
