#include "integration/signed_in_app.h"

namespace integration {
namespace {

const json kPeriod = {{"from_date", "2026-03-01"},
                      {"to_date", "2026-03-07"},
                      {"timezone", "Europe/Berlin"},
                      {"from", 1772319600},
                      {"to", 1772924400}};
const char* kPeriodQuery =
    "from_date=2026-03-01&to_date=2026-03-07&timezone=Europe%2FBerlin&from=1772319600&to=1772924400";

json period_args(const std::string& employee = "e1") {
  return {{"businessId", "b 1"}, {"employeeId", employee}, {"period", kPeriod}};
}

class ReportCommands : public SignedInApp {};

TEST_F(ReportCommands, RosterSendsItsQueryInOrderAndFillsDefaults) {
  service.respond_once("GET", "/v1/reports/employees",
                       FakeResponse::json(200, {{"employees",
                                                 {{{"id", "e1"},
                                                   {"display_name", "Eve"},
                                                   {"role", "employee"},
                                                   {"can_manage_account", true},
                                                   {"active_today_s", 60},
                                                   {"active_yesterday_s", 0},
                                                   {"screenshots_today", 2},
                                                   {"focus_pct_today", 80}}}}}));
  service.respond_once("GET", "/v1/reports/employees",
                       FakeResponse::json(200, {{"employees", json::array()}}));
  service.respond_once("GET", "/v1/reports/employees", FakeResponse::json(200, json::object()));
  start();
  const json args = {
      {"businessId", "b1"}, {"day", "1969-12-31"}, {"timezone", "America/New_York"}, {"dayStart", -68400}};
  EXPECT_EQ(value("admin_roster", args).dump(),
            R"([{"id":"e1","email":"","username":"","display_name":"Eve","role":"employee",)"
            R"("can_manage_account":true,"last_seen":null,"active_today_s":60,"active_yesterday_s":0,)"
            R"("screenshots_today":2,"screenshots_yesterday":0,"focus_pct_today":80}])");
  EXPECT_EQ(sent().back().raw_query,
            "business_id=b1&day=1969-12-31&timezone=America%2FNew_York&day_start=-68400");
  EXPECT_EQ(value("admin_roster", args), json::array());
  EXPECT_EQ(error("admin_roster", args), "error decoding response body for url (" + service.base_url() +
                                             "/v1/reports/employees?" + sent().back().raw_query + ")");
}

TEST_F(ReportCommands, PeriodReportsUseTheEmployeePathAndThePeriodQuery) {
  service.respond_always("GET", support::PathMatch::prefix("/v1/reports/employees/e1/"),
                         FakeResponse::json(200, json::object()));
  start();
  EXPECT_EQ(value("admin_employee_activity", period_args()),
            (json{{"samples", json::array()}, {"breakdown", json::array()}}));
  EXPECT_EQ(value("admin_employee_keystrokes", period_args()), json::array());
  EXPECT_EQ(value("admin_employee_browser", period_args()), json::array());
  json page = period_args();
  page["limit"] = 0;
  page["offset"] = 150;
  EXPECT_EQ(value("admin_employee_screenshots", page).dump(), R"({"screenshots":[],"limit":0,"offset":0})");

  auto all = sent();
  ASSERT_EQ(all.size(), 4u);
  const std::vector<std::string> leaves = {"activity", "keystrokes", "browser", "screenshots"};
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    EXPECT_EQ(all[i].path, "/v1/reports/employees/e1/" + leaves[i]);
    std::string query = "business_id=b+1&";
    query.append(kPeriodQuery);
    if (i == 3) query.append("&limit=0&offset=150");
    EXPECT_EQ(all[i].raw_query, query);
  }
}

TEST_F(ReportCommands, RowsAreDecodedIntoTheirRecords) {
  service.respond_once(
      "GET", "/v1/reports/employees/e1/activity",
      FakeResponse::json(200, {{"breakdown", {{{"duration_s", 5}, {"app_name", "Editor"}}}},
                               {"samples", {{{"ts", 1}, {"app_name", "Editor"}, {"duration_s", 5}}}}}));
  service.respond_once(
      "GET", "/v1/reports/employees/e1/browser",
      FakeResponse::json(
          200,
          {{"visits", {{{"ts", 2}, {"url", "https://a.io/"}, {"duration_s", 3}, {"browser", "chrome"}}}}}));
  service.respond_once("GET", "/v1/reports/employees/e1/keystrokes",
                       FakeResponse::json(200, {{"buckets", {{{"count", 9}, {"ts_bucket", 60}}}}}));
  service.respond_once(
      "GET", "/v1/reports/employees/e1/screenshots",
      FakeResponse::json(
          200, {{"screenshots", {{{"client_uuid", "c1"}, {"ts", 3}, {"byte_size", 10}, {"width", 640}}}},
                {"limit", 50}}));
  service.respond_once("GET", "/v1/reports/employees/e1/keystrokes",
                       FakeResponse::json(200, {{"buckets", {{{"ts_bucket", 60}}}}}));
  start();
  EXPECT_EQ(value("admin_employee_activity", period_args()).dump(),
            R"({"samples":[{"ts":1,"app_name":"Editor","window_title":null,"duration_s":5}],)"
            R"("breakdown":[{"app_name":"Editor","duration_s":5}]})");
  EXPECT_EQ(value("admin_employee_browser", period_args()).dump(),
            R"([{"ts":2,"url":"https://a.io/","page_title":null,"browser":"chrome","duration_s":3}])");
  EXPECT_EQ(value("admin_employee_keystrokes", period_args()).dump(), R"([{"ts_bucket":60,"count":9}])");
  json page = period_args();
  page["limit"] = 50;
  page["offset"] = 0;
  EXPECT_EQ(value("admin_employee_screenshots", page).dump(),
            R"({"screenshots":[{"client_uuid":"c1","ts":3,"byte_size":10,"width":640,"height":null,)"
            R"("display_id":null}],"limit":50,"offset":0})");
  EXPECT_TRUE(error("admin_employee_keystrokes", period_args())
                  .starts_with("error decoding response body for url ("));
}

TEST_F(ReportCommands, BadArgumentsAndDotIdsSendNothing) {
  start();
  json negative = period_args();
  negative["limit"] = -1;
  negative["offset"] = 0;
  EXPECT_TRUE(error("admin_employee_screenshots", negative).starts_with("invalid args `limit`"));
  json short_period = period_args();
  short_period["period"].erase("to");
  EXPECT_TRUE(error("admin_employee_activity", short_period).starts_with("invalid args `period`"));
  for (const char* id : {"", ".", ".."}) {
    EXPECT_EQ(error("admin_employee_browser", period_args(id)), "invalid employee ID");
    EXPECT_EQ(error("admin_screenshot_data", {{"clientUuid", id}}), "invalid screenshot ID");
  }
  EXPECT_TRUE(sent().empty());
}

TEST_F(ReportCommands, EmployeeAndScreenshotIdsAreEncodedAsOneSegment) {
  service.respond_always("GET", support::PathMatch::prefix("/v1/"), FakeResponse::json(200, json::object()));
  start();
  EXPECT_EQ(value("admin_employee_keystrokes", period_args("../../businesses/mine")), json::array());
  service.respond_once("GET", support::PathMatch::prefix("/v1/screenshots/"), FakeResponse::text(200, "x"));
  value("admin_screenshot_data", {{"clientUuid", "a/../b"}});
  auto all = sent();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].raw_path, "/v1/reports/employees/..%2F..%2Fbusinesses%2Fmine/keystrokes");
  EXPECT_EQ(all[1].raw_path, "/v1/screenshots/a%2F..%2Fb");
}

TEST_F(ReportCommands, ScreenshotDataIsADataUrlOfTheAnsweredType) {
  const std::string uuid = "5c4d3e2f-1a0b-4978-8a6b-6f1c2d3e4b5a";
  const std::string path = "/v1/screenshots/" + uuid;
  service.respond_once("GET", path, FakeResponse::text(200, "RIFF", "image/webp"));
  service.respond_once("GET", path,
                       FakeResponse::text(200, std::string("\xff\x00\x01", 3), "image/png; q=1"));
  service.respond_once("GET", path, FakeResponse::raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  service.respond_once(
      "GET", path,
      FakeResponse::raw("HTTP/1.1 200 OK\r\nContent-Type: image/p\xc3\xa9ng\r\nContent-Length: 2\r\n\r\nab"));
  start();
  const json args = {{"clientUuid", uuid}};
  EXPECT_EQ(value("admin_screenshot_data", args), "data:image/webp;base64,UklGRg==");
  EXPECT_EQ(value("admin_screenshot_data", args), "data:image/png; q=1;base64,/wAB");
  EXPECT_EQ(value("admin_screenshot_data", args), "data:image/webp;base64,");
  EXPECT_EQ(value("admin_screenshot_data", args), "data:image/webp;base64,YWI=");
}

}  // namespace
}  // namespace integration
