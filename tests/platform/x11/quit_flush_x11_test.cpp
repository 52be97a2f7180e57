// The real binary on a real X display: every orderly end first writes the window interval still
// open, as a pause does, and exits 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/x11/test_desktop.h"
#include "support/child_process.h"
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
      {"tray Quit",
       [](support::IpcProcess& app) {
         app.call("test:tray_click", {{"id", "quit"}});
       }},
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
    EXPECT_GE(
        store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'Editor'"),
        kInFrontS - 2);
  }
}

// The X server going away (the end of the session) is no failure: the window's seconds are written
// and the process ends with 0, saying why once.
TEST(QuitFlush, LosingTheDisplayEndsTheSessionAndKeepsTheOpenInterval) {
  support::TempDir root;
  const auto display = support::free_x_display();
  auto server = std::make_unique<support::ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", display, "-nolisten", "tcp"},
      support::isolated_environment(root.path(), "http://127.0.0.1:9", {}));
  const auto socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string own = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  {
    ::setenv("DISPLAY", display.c_str(), 1);
    support::TestDesktop desktop;
    ::setenv("DISPLAY", own.c_str(), 1);
    desktop.set_active(desktop.create({.app_class = "Editor", .net_wm_name = "notes.txt", .pid = 1}));
    // The window outlives this connection, which must be gone before its server is.
    XSetCloseDownMode(desktop.display(), RetainPermanent);
  }

  std::filesystem::create_directories(data_dir(root));
  std::ofstream(data_dir(root) / "settings.json") << kPersonalSettings.dump();
  support::ChildProcess app(
      {support::orvalune_binary()},
      support::isolated_environment(root.path(), "http://127.0.0.1:9", {{"DISPLAY", display}}));
  // The page takes the window out of setup once it has loaded; then the seconds count.
  std::this_thread::sleep_for(std::chrono::seconds(15));
  server->signal(SIGKILL);
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(20)), 0) << app.stderr_text();
  const auto& log = app.stderr_text();
  EXPECT_NE(log.find("[quit] the display closed with the desktop session: recording stops"),
            std::string::npos)
      << log;
  support::SqliteProbe store(data_dir(root) / "captures" / "personal" / "data.db");
  EXPECT_GE(
      store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'Editor'"), 3);
}
