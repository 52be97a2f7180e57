#include <gtest/gtest.h>

#include <fstream>

#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

using json = nlohmann::ordered_json;
using support::IpcProcess;

namespace {

std::filesystem::path data_dir(const support::TempDir& dir) {
  return dir.path() / "data" / "com.halvoric.vemtotracking";
}

void write_settings(const support::TempDir& dir, const json& settings) {
  std::filesystem::create_directories(data_dir(dir));
  std::ofstream(data_dir(dir) / "settings.json") << settings.dump();
}

json minimal_settings(bool launch_minimized, bool launch_on_login) {
  return json{{"theme", "system"},
              {"idle_threshold_s", 60},
              {"screenshot_interval_s", 300},
              {"screenshot_retention_days", 30},
              {"domain_only", false},
              {"launch_on_login", launch_on_login},
              {"launch_minimized", launch_minimized}};
}

}  // namespace

TEST(Startup, FreshProfileGetsSettingsAutostartAndNoSession) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  EXPECT_EQ(app.call("current_session")["value"], nullptr);
  EXPECT_EQ(app.call("telemetry_enabled")["value"], false);
  EXPECT_EQ(app.call("request_screen_recording")["ok"], true);
  EXPECT_EQ(app.close_and_wait(), 0);

  EXPECT_TRUE(std::filesystem::exists(data_dir(dir) / "settings.json"));
  auto entry = util::read_file(dir.path() / "config" / "autostart" / "com.halvoric.vemtotracking.desktop");
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_NE(entry->find("\" --autostart\n"), std::string::npos) << *entry;
  EXPECT_NE(app.stderr_text().find("[startup] autostart=false minimized=false start_hidden=false\n"),
            std::string::npos);
}

TEST(Startup, HiddenOnlyWhenLaunchedAtLoginWithLaunchMinimized) {
  struct Case {
    std::vector<std::string> args;
    bool launch_minimized;
    bool visible;
    const char* log_line;
  };
  const Case cases[] = {
      {{"--autostart"}, true, false, "autostart=true minimized=true start_hidden=true"},
      {{"--autostart"}, false, true, "autostart=true minimized=false start_hidden=false"},
      {{}, true, true, "autostart=false minimized=true start_hidden=false"},
      {{"--autostart=1"}, true, true, "autostart=false minimized=true start_hidden=false"},
      {{"--AUTOSTART"}, true, true, "autostart=false minimized=true start_hidden=false"},
  };
  for (const auto& c : cases) {
    support::TempDir dir;
    write_settings(dir, minimal_settings(c.launch_minimized, true));
    IpcProcess app({.root = dir.path(), .args = c.args});
    EXPECT_EQ(app.call("test:window")["value"]["visible"], c.visible) << c.log_line;
    app.close_and_wait();
    EXPECT_NE(app.stderr_text().find(c.log_line), std::string::npos) << app.stderr_text();
  }
}

TEST(Startup, LaunchOnLoginOffRemovesTheAutostartEntry) {
  support::TempDir dir;
  auto entry = dir.path() / "config" / "autostart" / "com.halvoric.vemtotracking.desktop";
  std::filesystem::create_directories(entry.parent_path());
  std::ofstream(entry) << "[Desktop Entry]\n";
  write_settings(dir, minimal_settings(false, false));
  IpcProcess app({.root = dir.path()});
  EXPECT_EQ(app.call("ping")["ok"], true);
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(Startup, SettingsAndPolicyAsThePageReadsThem) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  auto settings = app.call("get_settings")["value"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : settings.items()) keys.push_back(key);
  const std::vector<std::string> expected = {"theme",
                                             "idle_threshold_s",
                                             "screenshot_interval_s",
                                             "screenshot_retention_days",
                                             "domain_only",
                                             "native_browser_tracking",
                                             "hide_dock",
                                             "capture_screenshots",
                                             "screenshot_mode",
                                             "screenshot_skip_apps",
                                             "count_keystrokes",
                                             "consented",
                                             "screenshot_consented",
                                             "activity_counts_consented",
                                             "workspace_browser_consented",
                                             "capture_consent_version",
                                             "local_only",
                                             "onboarding_completed",
                                             "device_id",
                                             "launch_on_login",
                                             "launch_minimized",
                                             "locale"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(settings["screenshot_skip_apps"].size(), 60u);
  EXPECT_EQ(settings["device_id"].get<std::string>().size(), 36u);

  auto policy = app.call("capture_policy")["value"];
  EXPECT_EQ(policy["managed"], false);
  EXPECT_EQ(policy["screenshot_interval_s"], nullptr);
  for (const auto& [key, value] : policy.items()) {
    if (key != "screenshot_interval_s") {
      EXPECT_EQ(value, false) << key;
    }
  }
}
