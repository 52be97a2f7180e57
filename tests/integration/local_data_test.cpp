// The local-data, export and settings commands through the real executable, over a personal
// capture whose rows the test writes into the store before the process starts.
#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "storage/db.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

using json = nlohmann::ordered_json;
using support::IpcProcess;

namespace {

namespace fs = std::filesystem;

class LocalDataIpc : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::Settings s;
    s.local_only = true;
    s.onboarding_completed = true;
    s.device_id = "d2a3c4e5-f6a7-4b8c-9d0e-1f2a3b4c5d6e";
    s.launch_on_login = false;
    fs::create_directories(data_dir());
    ASSERT_TRUE(settings::save(data_dir() / "settings.json", s));

    fs::create_directories(capture_dir());
    auto db = storage::Db::open(capture_dir() / "data.db");
    ASSERT_TRUE(db);
    for (auto [ts, app, duration] : {std::tuple{1000, "Editor", 60}, std::tuple{1060, "Browser", 120},
                                     std::tuple{1180, "Editor", 30}, std::tuple{2000, "Editor", 60}}) {
      ASSERT_TRUE((*db)->insert_activity_sample(
          {.ts = ts, .app_name = app, .window_title = "t,1", .duration_s = duration}));
    }
    ASSERT_TRUE((*db)->add_keystrokes(1020, 7));
    ASSERT_TRUE((*db)->add_keystrokes(2040, 9));
    ASSERT_TRUE((*db)->insert_browser_visit({.ts = 1100, .url = "https://a.test", .duration_s = 5}));
    ASSERT_TRUE((*db)->insert_browser_visit({.ts = 1200, .url = "https://b.test", .duration_s = 5}));
  }

  fs::path data_dir() const { return dir_.path() / "data" / "com.halvoric.vemtotracking"; }
  fs::path capture_dir() const { return data_dir() / "captures" / "personal"; }

  support::TempDir dir_;
};

json range(std::int64_t from, std::int64_t to) {
  return {{"fromTs", from}, {"toTs", to}};
}

TEST_F(LocalDataIpc, DashboardAndListsReadTheHalfOpenRange) {
  IpcProcess app({.root = dir_.path()});
  auto data = app.call("dashboard_data", range(1000, 2000))["value"];
  EXPECT_EQ(data["total_active_s"], 210);
  EXPECT_EQ(data["top_app"], "Browser");
  EXPECT_EQ(data["by_app"].dump(),
            R"([{"app_name":"Browser","total_s":120},{"app_name":"Editor","total_s":90}])");
  EXPECT_EQ(data["timeline"].size(), 3u);
  EXPECT_EQ(data["timeline"][0].dump(), R"({"ts":1000,"app_name":"Editor","duration_s":60})");
  EXPECT_EQ(data["keypresses"], 7);
  EXPECT_EQ(data["screenshots"], 0);
  EXPECT_EQ(app.call("dashboard_data", range(2000, 2001))["value"]["total_active_s"], 60);

  auto refused = range(1000, 2000);
  refused["expectedBusinessId"] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  EXPECT_EQ(app.call("dashboard_data", refused)["error"], "capture workspace changed");

  auto visits = app.call("browser_visits", range(1100, 1201))["value"];
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0]["url"], "https://b.test");
  EXPECT_EQ(app.call("keystroke_buckets", range(0, 3000))["value"].dump(), "[[1020,7],[2040,9]]");
  EXPECT_EQ(app.call("screenshot_list", range(0, 3000))["value"], json::array());
  EXPECT_EQ(app.call("local_screenshot_data", {{"path", (capture_dir() / "data.db").string()}})["error"],
            "screenshot is outside the active capture workspace");
}

// Past 1 MiB an answer's own pages go into the pipe: each must arrive whole and unchanged, also
// while the one before is still being read and its memory has been given back.
TEST_F(LocalDataIpc, LargeDashboardAnswersArriveWhole) {
  {
    support::SqliteProbe probe(capture_dir() / "data.db");
    probe.exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59999) "
        "INSERT INTO activity_sample (ts, app_name, duration_s) "
        "SELECT 100000 + i * 60, 'App ' || (i % 7), i % 61 FROM n");
  }
  IpcProcess app({.root = dir_.path()});
  // Both asked at once: the second is written while the first may still be in the pipe.
  for (int id : {901, 902})
    app.send_line(json{{"id", id}, {"cmd", "dashboard_data"}, {"args", range(100000, 3700000)}}.dump());
  auto first = app.wait_answer(901)["value"];
  auto second = app.wait_answer(902)["value"];
  ASSERT_EQ(first["timeline"].size(), 60000u);
  EXPECT_GT(first.dump().size(), 2u << 20);
  EXPECT_EQ(first["timeline"][59999].dump(), R"({"ts":3699940,"app_name":"App 2","duration_s":36})");
  EXPECT_EQ(first, second);
  EXPECT_EQ(app.call("ping")["ok"], true);
}

TEST_F(LocalDataIpc, ExportsWriteWholeFilesIntoTheFolder) {
  IpcProcess app({.root = dir_.path()});
  auto out = dir_.path() / "out";
  fs::create_directories(out);
  json args = {{"dir", out.string()}, {"fromTs", 0}, {"toTs", 2000}};

  auto csv = app.call("export_csv", args)["value"];
  EXPECT_EQ(csv["files"].dump(),
            R"([{"name":"activity_sample.csv","rows":3},{"name":"keystroke_bucket.csv","rows":1},)"
            R"({"name":"screenshot.csv","rows":0},{"name":"browser_visit.csv","rows":2}])");
  EXPECT_EQ(*util::read_file(out / "activity_sample.csv"),
            "ts,app_name,window_title,pid,duration_s\n1000,Editor,\"t,1\",,60\n1060,Browser,\"t,1\",,120\n"
            "1180,Editor,\"t,1\",,30\n");

  auto exported = app.call("export_json", args)["value"];
  EXPECT_EQ(exported["dir"], out.string());
  EXPECT_EQ(exported["files"].dump(), R"([{"name":"orvalune_export.json","rows":6}])");
  auto text = *util::read_file(out / "orvalune_export.json");
  EXPECT_EQ(text.rfind("{\n  \"activity_sample\": [\n    {\n      \"app_name\": \"Editor\",\n", 0), 0u);
  EXPECT_EQ(json::parse(text)["keystroke_bucket"].dump(), R"([{"count":7,"ts_bucket":1020}])");

  EXPECT_NE(app.call("export_csv", {{"dir", (out / "nope").string()}, {"fromTs", 0}, {"toTs", 1}})["error"]
                .get<std::string>()
                .find("No such file or directory"),
            std::string::npos);
}

TEST_F(LocalDataIpc, SettingsSaveMergesAndSurvivesTheLanguageChange) {
  IpcProcess app({.root = dir_.path()});
  auto current = app.call("get_settings")["value"];
  current["theme"] = "dark";
  current["locale"] = "fr";
  current["device_id"] = "00000000-0000-4000-8000-000000000000";
  current["screenshot_interval_s"] = 60;  // personal and staying local: taken
  current["hide_dock"] = true;
  EXPECT_EQ(app.call("set_settings", {{"value", current}}),
            (json{{"id", 2}, {"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(app.call("set_locale", {{"locale", "de"}})["value"], nullptr);

  auto file = json::parse(*util::read_file(data_dir() / "settings.json"));
  EXPECT_EQ(file["theme"], "dark");
  EXPECT_EQ(file["locale"], "de");
  EXPECT_EQ(file["device_id"], "d2a3c4e5-f6a7-4b8c-9d0e-1f2a3b4c5d6e");
  EXPECT_EQ(file["screenshot_interval_s"], 60);
  EXPECT_EQ(app.call("get_settings")["value"], file);
  EXPECT_EQ(*util::read_file(capture_dir() / "retention-days"), "30");

  current.erase("domain_only");
  EXPECT_EQ(app.call("set_settings", {{"value", current}})["error"],
            "invalid args `value` for command `set_settings`: missing field `domain_only`");
}

TEST_F(LocalDataIpc, PermissionAndAutomationRowsFromDetection) {
  IpcProcess app({.root = dir_.path()});
  EXPECT_EQ(
      app.call("permissions_status")["value"].dump(),
      R"([{"key":"screen_recording","label":"Screen Recording",)"
      R"("description":"Lets the app capture periodic screenshots.","state":"granted","required":true,)"
      R"("can_request":true,"can_open_settings":true},)"
      R"({"key":"window_shots","label":"Window screenshots",)"
      R"("description":"In Privacy mode a screenshot holds the window in front, not the whole screen.",)"
      R"("state":"granted","required":false,"can_request":false,"can_open_settings":false,)"
      R"("reason":"checked_crop"}])");
  EXPECT_EQ(app.call("open_permission_settings", {{"which", "camera"}})["error"],
            "unknown permission: camera");
  EXPECT_EQ(app.call("request_browser_automation", {{"browser", "Chrome"}})["error"], "unsupported browser");

  // X11 cannot read Chrome's tabs: no automation rows, while a request still reports detection.
  EXPECT_TRUE(app.call("native_browser_status")["value"].is_null());
  EXPECT_THAT(app.call("request_browser_automation", {{"browser", "chrome"}})["value"].get<std::string>(),
              ::testing::AnyOf("not_installed", "not_running", "unavailable"));
}

}  // namespace
