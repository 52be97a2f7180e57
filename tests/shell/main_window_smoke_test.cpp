// The real executable with its GTK window under Xvfb: the window maps, the embedded page loads from
// the app origin under its Content-Security-Policy and reaches the process through the bridge,
// closing hides it where a tray host runs, a second launch asks it to show and leaves.

// Before the X11 headers, whose macros (Status) would break the settings types.
#include "settings/settings_file.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/x11_windows.h"

namespace {

using namespace std::chrono_literals;
using support::ChildProcess;
using support::DisplayPtr;
using support::find_window;
using support::mapped;
using support::request_close;

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds wait = 30s) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// Owns the tray host's name on the test's session bus, as a desktop with a tray would.
struct TrayHost {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  TrayHost() {
    if (!bus) return;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  ~TrayHost() {
    if (bus) g_object_unref(bus);
  }
};

std::filesystem::path artefact_dir() {
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "test-artifacts";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(MainWindow, ShowsThePageWhichReachesTheProcessAndHidesOnClose) {
  DisplayPtr display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display) << "needs an X display (run under xvfb-run)";
  support::TempDir dir;
  // Personal mode with onboarding done, so the page shows the shell.
  settings::Settings personal;
  personal.local_only = true;
  personal.onboarding_completed = true;
  personal.launch_on_login = false;
  const auto data_dir = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data_dir);
  ASSERT_TRUE(settings::save(data_dir / "settings.json", personal));
  TrayHost tray_host;
  ASSERT_TRUE(tray_host.bus) << "needs a session bus (scripts/with-xvfb gives one)";
  auto environment =
      support::isolated_environment(dir.path(), "http://127.0.0.1:9",
                                    {{"ORVALUNE_WEB_CONSOLE", "1"},
                                     support::own_display(),
                                     {"DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS")}});
  ChildProcess app({support::orvalune_binary()}, environment);

  // The root reads the session and the settings through the bridge and logs each answered call;
  // the web view writes the page's console (policy refusals included) to standard error.
  bool bridged = app.wait_for_stderr("[info] invoke", std::chrono::steady_clock::now() + 60s);
  ASSERT_TRUE(bridged) << "stderr: " << app.stderr_text();
  EXPECT_NE(app.stderr_text().find("app://localhost/assets/"), std::string::npos);
  EXPECT_EQ(app.stderr_text().find("invoke failed"), std::string::npos);

  Window root = DefaultRootWindow(display.get());
  std::optional<Window> window;
  ASSERT_TRUE(
      eventually([&] { return (window = find_window(display.get(), root, "VemtoTracking")).has_value(); }));
  ASSERT_TRUE(eventually([&] { return mapped(display.get(), *window); }));
  // The page is 1040 x 720 (tests/e2e/window/desktop_window.test.mjs); GTK draws its frame around it.
  XWindowAttributes attributes{};
  XGetWindowAttributes(display.get(), *window, &attributes);
  EXPECT_GE(attributes.width, 1040);
  EXPECT_GE(attributes.height, 720);

  // The page paints a moment after its script ran: retake the picture until it is not blank.
  auto shot = artefact_dir() / "main-window.png";
  std::string capture = "import -window " + std::to_string(*window) + " " + shot.string() + " 2>/dev/null";
  std::string painted = "test \"$(convert " + shot.string() + " -format %k info:)\" -gt 1";
  EXPECT_TRUE(
      eventually([&] { return std::system(capture.c_str()) == 0 && std::system(painted.c_str()) == 0; }));
  EXPECT_EQ(app.stderr_text().find("Refused to"), std::string::npos) << app.stderr_text();

  ChildProcess second({support::orvalune_binary()}, environment);
  EXPECT_EQ(second.wait_exit(20s), 0);
  EXPECT_EQ(second.stderr_text(), "[startup] another process owns this profile: it shows its window\n");
  EXPECT_TRUE(mapped(display.get(), *window));

  request_close(display.get(), *window);
  EXPECT_TRUE(eventually([&] { return !mapped(display.get(), *window); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(app.exited()) << "closing the window must not end the process";

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(20s), 0);
}
