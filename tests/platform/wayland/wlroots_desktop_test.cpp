// The wlroots backend on a real headless sway (scripts/with-sway): the window list of
// wlr-foreign-toplevel-management, pids from sway's IPC, idle time from org_kde_kwin_idle (sway 1.7)
// or ext-idle-notify, screenshots through wlr-screencopy.
#include <stdlib.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

#include "desktop_cases.h"
#include "fake_keyboard.h"
#include "platform/make_probes.h"
#include "platform/wlroots/sway_ipc.h"
#include "platform/wlroots/wlroots_probes.h"
#include "support/child_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

support::DesktopUnderTest sway(bool with_ipc) {
  return {.make_probes =
              [with_ipc] {
                std::string socket = std::getenv("SWAYSOCK") ? std::getenv("SWAYSOCK") : "";
                if (!with_ipc) ::unsetenv("SWAYSOCK");
                auto probes = std::make_shared<platform::WlrootsProbes>();
                if (!with_ipc) ::setenv("SWAYSOCK", socket.c_str(), 1);
                return probes;
              },
          .type_keys = [] { ASSERT_TRUE(support::type_with_wtype()); },
          .gives_pids = with_ipc};
}

// By the desktop's name, and by the window-list protocol where the name says nothing.
TEST(WlrootsDesktop, IsTheBackendChosenOnSwayOrAnUnnamedWlrootsCompositor) {
  const std::string desktop = std::getenv("XDG_CURRENT_DESKTOP");
  for (const char* name : {"sway", "", "Unnamed"}) {
    ::setenv("XDG_CURRENT_DESKTOP", name, 1);
    auto probes = platform::make_probes();
    EXPECT_NE(dynamic_cast<platform::WlrootsProbes*>(probes.get()), nullptr) << name;
    EXPECT_FALSE(probes->key_counting_available());
  }
  ::setenv("XDG_CURRENT_DESKTOP", desktop.c_str(), 1);
}

// sway started from a text console hands its clients XDG_SESSION_TYPE=tty, no desktop name, and
// XWayland's DISPLAY beside WAYLAND_DISPLAY: still a Wayland session, native windows recorded.
TEST(WlrootsDesktop, AConsoleStartedSwayIsAWaylandSession) {
  const std::string desktop = std::getenv("XDG_CURRENT_DESKTOP");
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the console case has XWayland's display too";
  ::setenv("XDG_SESSION_TYPE", "tty", 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  std::shared_ptr<platform::Probes> probes = platform::make_probes();
  EXPECT_NE(dynamic_cast<platform::WlrootsProbes*>(probes.get()), nullptr);
  support::front_window_case({.make_probes = [&] { return probes; }});
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  ::setenv("XDG_CURRENT_DESKTOP", desktop.c_str(), 1);
}

std::string sway_tree() {
  std::string tree;
  if (FILE* out = ::popen("swaymsg -r -t get_tree", "r")) {
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof(buffer), out)) tree.append(buffer, n);
    ::pclose(out);
  }
  return tree;
}

// The program's environment in an isolated profile, on this sway session.
std::vector<std::string> program_on_sway(const support::TempDir& root) {
  const auto from_session = [](const char* name) {
    return std::string(std::getenv(name) ? std::getenv(name) : "");
  };
  return support::isolated_environment(
      root.path(), "http://127.0.0.1:9",
      {{"WAYLAND_DISPLAY", from_session("WAYLAND_DISPLAY")},
       {"XDG_RUNTIME_DIR", from_session("XDG_RUNTIME_DIR")},
       {"SWAYSOCK", from_session("SWAYSOCK")},
       {"XDG_SESSION_TYPE", "wayland"},
       {"XDG_CURRENT_DESKTOP", "sway"},
       {"DBUS_SESSION_BUS_ADDRESS", from_session("DBUS_SESSION_BUS_ADDRESS")}});
}

// The program's own window tells the compositor the desktop entry's name as its application id, so
// docks and switchers show the entry's name and icon.
TEST(WlrootsDesktop, TheProgramsWindowIsNamedAfterItsDesktopEntry) {
  support::TempDir root;
  support::ChildProcess app({support::orvalune_binary()}, program_on_sway(root));
  const std::regex named(R"("app_id"\s*:\s*"com\.halvoric\.vemtotracking")");
  EXPECT_TRUE(support::soon([&] { return std::regex_search(sway_tree(), named); }, std::chrono::seconds(30)))
      << sway_tree() << app.stderr_text();
  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(20)), 0) << app.stderr_text();
}

// The compositor ending (a log-out) ends the session: the seconds of the window in front are
// written and the program exits 0, saying why once.
TEST(WlrootsDesktop, TheCompositorEndingKeepsTheOpenIntervalAndExitsCleanly) {
  support::TempDir root;
  const auto data = root.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  std::ofstream(data / "settings.json")
      << R"({"theme":"system","idle_threshold_s":600,"screenshot_interval_s":3600,"screenshot_retention_days":30,)"
         R"("domain_only":false,"local_only":true,"capture_screenshots":false,"launch_on_login":false,)"
         R"("onboarding_completed":true,"activity_counts_consented":true})";
  support::ChildProcess app({support::orvalune_binary()}, program_on_sway(root));
  ASSERT_TRUE(
      support::soon([] { return sway_tree().find("com.halvoric.vemtotracking") != std::string::npos; },
                    std::chrono::seconds(30)))
      << app.stderr_text();
  // The editor comes forward; the page takes the program out of setup meanwhile.
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  std::this_thread::sleep_for(std::chrono::seconds(15));
  (void)std::system("swaymsg -q exit 2>/dev/null");  // sway ends before it answers
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(20)), 0) << app.stderr_text();
  const auto& log = app.stderr_text();
  EXPECT_NE(log.find("[quit] the display closed with the desktop session: recording stops"),
            std::string::npos)
      << log;
  support::SqliteProbe store(data / "captures" / "personal" / "data.db");
  EXPECT_GE(
      store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'orv-editor'"),
      5);
}

TEST(WlrootsDesktop, FrontWindowNamesApplicationTitleAndPid) {
  support::front_window_case(sway(true));
}

TEST(WlrootsDesktop, WithoutSwaysIpcTheWindowHasNoPid) {
  support::front_window_case(sway(false));
}

TEST(WlrootsDesktop, RecordsActiveSecondsWithoutTheIdlePartAndCutsRowsAtASwitch) {
  support::recording_case(sway(true));
}

TEST(WlrootsDesktop, TakesTheFrontWindowAndSkipsAPrivacyApp) {
  support::screenshot_case(sway(true));
}

// Without pids a window that came forward after the caller looked at the front one (a privacy app,
// say) must not be listed as that window: only the one front_window() last named is.
TEST(WlrootsDesktop, AWindowThatCameForwardSinceTheFrontWasReadIsNotListed) {
  auto probes = sway(false).make_probes();
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-editor", "notes.txt"); }));
  support::TestWindow vault(support::WindowKind::wayland, "orv-vault", "passwords");
  ASSERT_TRUE(support::soon([&] {
    auto listed = probes->windows();
    return listed && listed->empty();
  })) << "the vault is listed as the editor";
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-vault", "passwords"); }));
  auto listed = probes->windows();
  ASSERT_TRUE(listed && listed->size() == 1u);
  EXPECT_EQ((*listed)[0].app_name, "orv-vault");
}

TEST(SwayTree, FindsTheFocusedWindowAtAnyDepthOrNothing) {
  using platform::wlroots::focused_in_tree;
  const auto found = focused_in_tree(
      R"({"nodes":[{"nodes":[{"focused":false,"pid":1,"app_id":"a"}],
          "floating_nodes":[{"focused":true,"pid":42,"app_id":null,"window_properties":{"class":"Term"}}]}]})");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pid, 42u);
  EXPECT_EQ(found->app_id, "Term");
  EXPECT_FALSE(focused_in_tree(R"({"nodes":[{"focused":false}]})"));
  EXPECT_FALSE(focused_in_tree("not json"));
  EXPECT_FALSE(focused_in_tree(std::string(100000, '[') + std::string(100000, ']')));
  const auto no_pid = focused_in_tree(R"({"focused":true,"pid":-3,"app_id":"x"})");
  ASSERT_TRUE(no_pid);
  EXPECT_EQ(no_pid->pid, 0u);
}

}  // namespace
