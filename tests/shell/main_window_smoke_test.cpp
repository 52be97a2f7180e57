// The real executable with its GTK window under Xvfb: the window maps, the embedded page loads from
// the app origin under its Content-Security-Policy and reaches the process through the bridge,
// closing hides, a second launch leaves.

// Before the X11 headers, whose macros (Status) would break the settings types.
#include "settings/settings_file.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
  auto environment = support::isolated_environment(dir.path(), "http://127.0.0.1:9",
                                                   {{"ORVALUNE_WEB_CONSOLE", "1"}, support::own_display()});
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
  XWindowAttributes attributes{};
  XGetWindowAttributes(display.get(), *window, &attributes);
  EXPECT_EQ(attributes.width, 1040);
  EXPECT_EQ(attributes.height, 720);

  // The page paints a moment after its script ran: retake the picture until it is not blank.
  auto shot = artefact_dir() / "main-window.png";
  std::string capture = "import -window " + std::to_string(*window) + " " + shot.string() + " 2>/dev/null";
  std::string painted = "test \"$(convert " + shot.string() + " -format %k info:)\" -gt 1";
  EXPECT_TRUE(
      eventually([&] { return std::system(capture.c_str()) == 0 && std::system(painted.c_str()) == 0; }));
  EXPECT_EQ(app.stderr_text().find("Refused to"), std::string::npos) << app.stderr_text();

  ChildProcess second({support::orvalune_binary()}, environment);
  EXPECT_EQ(second.wait_exit(20s), 0);
  EXPECT_EQ(second.stderr_text(), "");

  request_close(display.get(), *window);
  EXPECT_TRUE(eventually([&] { return !mapped(display.get(), *window); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(app.exited()) << "closing the window must not end the process";

  app.signal(SIGTERM);
  EXPECT_EQ(app.wait_exit(20s), 0);
}
