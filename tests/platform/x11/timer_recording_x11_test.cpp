// The real binary on a real X display: a running task timer in a team workspace records the window
// in front, and nothing is recorded once the timer stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "integration/service_app.h"
#include "platform/x11/test_desktop.h"
#include "support/sqlite_probe.h"

using namespace itest;

namespace {

constexpr const char* kTask = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

json consented_settings() {
  return json{{"theme", "system"},
              {"idle_threshold_s", 60},
              {"screenshot_interval_s", 300},
              {"screenshot_retention_days", 30},
              {"domain_only", false},
              {"capture_screenshots", false},
              {"launch_on_login", false},
              {"onboarding_completed", true},
              {"screenshot_consented", true},
              {"workspace_browser_consented", true},
              {"activity_counts_consented", true}};
}

std::filesystem::path team_store(const std::filesystem::path& data_dir) {
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(data_dir / "captures" / "workspaces")) {
    if (entry.path().filename() == "data.db") return entry.path();
  }
  return {};
}

std::int64_t editor_rows(const std::filesystem::path& store) {
  support::SqliteProbe probe(store);
  return probe.integer("SELECT COUNT(*) FROM activity_sample WHERE app_name = 'Editor'");
}

}  // namespace

TEST(TimerRecording, RecordsTheFrontWindowOnlyWhileTheTimerRuns) {
  support::TestDesktop desktop;
  auto window = desktop.create(
      {.app_class = "Editor", .net_wm_name = "notes.txt", .pid = static_cast<unsigned long>(::getpid())});
  desktop.set_active(window);

  ServiceApp t(consented_settings(), {support::own_display()});
  t.service.respond_always(
      "GET", "/v1/policy",
      FakeResponse::json(
          200, {{"managed", true}, {"screenshot_interval_s", 300}, {"require_screenshots", false}}));
  ASSERT_TRUE(t.sign_in(json::array({workspace(kTeamId)}))["ok"]);
  json ids{{"expectedUserId", kUserId}, {"expectedBusinessId", kTeamId}};
  ASSERT_EQ(t.call("check_timer_start_permissions", ids)["value"]["blockers"], json::array());

  json start = ids;
  start["taskId"] = kTask;
  ASSERT_TRUE(t.call("start_task_capture", start)["ok"]);
  // Typing while the timer runs: no key is ever named in the output.
  ASSERT_EQ(std::system("xdotool type --delay 20 zqxjkvw"), 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));  // a few activity ticks on the real clock
  auto stopped = t.call("stop_task_capture", ids);
  ASSERT_TRUE(stopped["ok"]) << stopped;
  EXPECT_GT(stopped["value"]["total_active_s"].get<std::int64_t>(), 0);

  auto store = team_store(t.data_dir());
  ASSERT_FALSE(store.empty());
  auto rows = editor_rows(store);
  EXPECT_GE(rows, 1);

  // Rows are written at a window change, a 60-s cut or a close: a recorder still running after the
  // stop would write one at the switch below, and at the latest at the close that follows it.
  auto terminal = desktop.create({.app_class = "Terminal", .net_wm_name = "shell", .pid = 1});
  desktop.set_active(terminal);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // a running recorder would see the switch
  ASSERT_EQ(t.app->close_and_wait(), 0);
  support::SqliteProbe probe(store);
  EXPECT_EQ(editor_rows(store), rows) << "nothing is recorded after the stop";
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM activity_sample WHERE app_name != 'Editor'"), 0);
  const auto& output = t.app->stderr_text();
  for (const char* key : {"zqxjkvw", "keycode", "keysym", "detail", "KeyPress"})
    EXPECT_EQ(output.find(key), std::string::npos) << key << " in:\n" << output;
}
