// The real binary on a real X display: every orderly end first writes the window interval still
// open, as a pause does, and exits 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/x11/test_desktop.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

using json = nlohmann::ordered_json;

const json kPersonalSettings = {{"theme", "system"},
                                {"idle_threshold_s", 600},
                                {"screenshot_interval_s", 3600},
                                {"screenshot_retention_days", 30},
                                {"domain_only", false},
                                {"local_only", true},
                                {"capture_screenshots", false},
                                {"launch_on_login", false},
                                {"onboarding_completed", true},
                                {"activity_counts_consented", true}};

struct Ending {
  const char* name;
  std::function<void(support::IpcProcess&)> end;
};

std::filesystem::path data_dir(const support::TempDir& root) {
  return root.path() / "data" / "com.halvoric.vemtotracking";
}

}  // namespace

TEST(QuitFlush, EveryOrderlyEndKeepsTheOpenInterval) {
  support::TestDesktop desktop;
  auto window = desktop.create(
      {.app_class = "Editor", .net_wm_name = "notes.txt", .pid = static_cast<unsigned long>(::getpid())});
  desktop.set_active(window);

  const std::vector<Ending> endings = {
      {"SIGTERM", [](support::IpcProcess& app) { app.signal(SIGTERM); }},
      {"SIGHUP", [](support::IpcProcess& app) { app.signal(SIGHUP); }},
      {"tray Quit", [](support::IpcProcess& app) { app.call("test:tray_click", {{"id", "quit"}}); }},
      {"end of input", [](support::IpcProcess& app) { app.close_and_wait(std::chrono::milliseconds(0)); }},
  };
  // All at once, so the seconds in front are counted once for the four.
  std::vector<std::unique_ptr<support::TempDir>> roots;
  std::vector<std::unique_ptr<support::IpcProcess>> apps;
  for (std::size_t i = 0; i < endings.size(); ++i) {
    roots.push_back(std::make_unique<support::TempDir>());
    std::filesystem::create_directories(data_dir(*roots.back()));
    std::ofstream(data_dir(*roots.back()) / "settings.json") << kPersonalSettings.dump();
    apps.push_back(std::make_unique<support::IpcProcess>(
        support::IpcEnvironment{.root = roots.back()->path(), .extra = {support::own_display()}}));
  }
  for (auto& app : apps) ASSERT_EQ(app->call("set_paused", {{"paused", false}})["ok"], true);
  constexpr int kInFrontS = 10;
  std::this_thread::sleep_for(std::chrono::seconds(kInFrontS));

  for (std::size_t i = 0; i < endings.size(); ++i) endings[i].end(*apps[i]);
  for (std::size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(endings[i].name);
    EXPECT_EQ(apps[i]->wait_exit(std::chrono::seconds(10)), 0) << apps[i]->stderr_text();
    support::SqliteProbe store(data_dir(*roots[i]) / "captures" / "personal" / "data.db");
    EXPECT_GE(store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'Editor'"),
              kInFrontS - 2);
  }
}
