#include "platform/x11/x11_probes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <utility>

#include "platform/active_window.h"
#include "platform/make_probes.h"

// Xlib defines Status as a macro: X headers come after ours.
#include <X11/extensions/Xrandr.h>

#include "platform/x11/test_desktop.h"

namespace platform {
namespace {

using support::eventually;
using support::TestDesktop;
using support::WindowSpec;

std::string own_comm() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::array<std::uint8_t, 4> pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = static_cast<std::size_t>(y) * image.stride + x * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(X11FrontWindow, ReadsClassTitleAndPidOfTheActiveWindow) {
  TestDesktop desktop;
  X11Probes probes;
  EXPECT_FALSE(probes.front_window()) << "no _NET_ACTIVE_WINDOW yet";

  const Window window = desktop.create({.app_class = "Orvedit",
                                        .app_instance = "orvedit",
                                        .net_wm_name = "  Caf\xC3\xA9 \xE2\x80\x93 notes  ",
                                        .pid = 4242});
  desktop.set_active(window);
  auto front = probes.front_window();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->app_name, "Orvedit");
  EXPECT_EQ(front->title, "  Caf\xC3\xA9 \xE2\x80\x93 notes  ");
  EXPECT_EQ(front->pid, 4242u);
  EXPECT_EQ(front->instance, "orvedit");
  EXPECT_EQ(active_window(probes)->title, "Caf\xC3\xA9 \xE2\x80\x93 notes");

  desktop.set_active(None);
  EXPECT_FALSE(probes.front_window());
}

// Without a window manager nothing names the front window and nothing is recorded: Permissions says
// so, until a manager announces itself or names a front window.
TEST(X11Desktop, PermissionsSayWhenNoWindowManagerTellsTheFrontWindow) {
  TestDesktop desktop;
  X11Probes probes;
  const auto rows = probes.session_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "desktop");
  EXPECT_EQ(rows[0].state, CapabilityState::unavailable);
  EXPECT_EQ(rows[0].reason, "no_window_manager");
  EXPECT_FALSE(rows[0].required || rows[0].can_request || rows[0].can_open_settings);

  const Window manager = desktop.create({.mapped = false});
  for (const char* property : {"_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW"}) {
    desktop.set_longs(desktop.root(), property, XA_WINDOW, {manager});
    EXPECT_TRUE(probes.session_rows().empty()) << property;
    XDeleteProperty(desktop.display(), desktop.root(), desktop.atom(property));
    XSync(desktop.display(), False);
    EXPECT_EQ(probes.session_rows().size(), 1u) << property;
  }
}

TEST(X11FrontWindow, FallsBackToLegacyNameAndProcessName) {
  TestDesktop desktop;
  X11Probes probes;
  struct Case {
    const char* label;
    WindowSpec spec;
    std::string app_name;
    std::optional<std::string> title;
    std::uint64_t pid;
  };
  const std::vector<Case> cases = {
      {"Latin-1 WM_NAME", {.app_class = "Legacy", .wm_name = "Caf\xE9"}, "Legacy", "Caf\xC3\xA9", 0},
      {"_NET_WM_NAME wins", {.app_class = "Both", .net_wm_name = "new", .wm_name = "old"}, "Both", "new", 0},
      {"invalid UTF-8 replaced", {.app_class = "Bad", .net_wm_name = "a\xFF"}, "Bad", "a\xEF\xBF\xBD", 0},
      {"no WM_CLASS: process name",
       {.net_wm_name = "x", .pid = static_cast<unsigned long>(::getpid())},
       own_comm(),
       "x",
       static_cast<std::uint64_t>(::getpid())},
      {"no title", {.app_class = "Untitled"}, "Untitled", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    desktop.set_active(desktop.create(c.spec));
    auto front = probes.front_window();
    ASSERT_TRUE(front) << c.label;
    EXPECT_EQ(front->app_name, c.app_name) << c.label;
    EXPECT_EQ(front->title, c.title) << c.label;
    EXPECT_EQ(front->pid, c.pid) << c.label;
  }

  desktop.set_active(desktop.create({.net_wm_name = "nameless"}));
  EXPECT_FALSE(probes.front_window()) << "a window with neither class nor pid names no application";
}

TEST(X11Idle, GrowsAndResetsOnInput) {
  TestDesktop desktop;
  X11Probes probes;
  // Without input the idle time grows; after input it is below what it was before, which leaves a
  // slow machine seconds, not a fraction of one, to look.
  ASSERT_TRUE(eventually([&] { return probes.idle_seconds().value_or(0) >= 3.0; }));
  const double before = probes.idle_seconds().value_or(0);
  ASSERT_EQ(std::system("xdotool mousemove 50 50"), 0);
  EXPECT_TRUE(eventually([&] { return probes.idle_seconds().value_or(99) < before; }));
}

TEST(X11KeyCounter, CountsEachPressOnce) {
  TestDesktop desktop;
  X11Probes probes;
  const std::uint32_t start = probes.key_down_count();
  ASSERT_GE(start, 1u) << "a working counter never reads 0";

  ASSERT_EQ(std::system("xdotool key a b Return"), 0);
  ASSERT_TRUE(eventually([&] { return probes.key_down_count() >= start + 3; }));
  // One more press flushes out any duplicate delivery of the first three.
  ASSERT_EQ(std::system("xdotool key space"), 0);
  ASSERT_TRUE(eventually([&] { return probes.key_down_count() >= start + 4; }));
  EXPECT_EQ(probes.key_down_count(), start + 4);

  ASSERT_EQ(std::system("xdotool mousemove 30 30 click 1"), 0);
  ASSERT_EQ(std::system("xdotool key x"), 0);
  ASSERT_TRUE(eventually([&] { return probes.key_down_count() >= start + 5; }));
  EXPECT_EQ(probes.key_down_count(), start + 5) << "pointer input is not counted";
}

// The words of `text`: its runs of letters and digits.
std::set<std::string> words_of(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.insert(std::exchange(word, {}));
    }
  }
  return words;
}

TEST(X11KeyCounter, LogsNothingOfTheKeysItCounts) {
  TestDesktop desktop;
  const std::string typed = "zqxjkvw";
  ::testing::internal::CaptureStderr();
  {
    X11Probes probes;
    const std::uint32_t start = probes.key_down_count();
    ASSERT_EQ(std::system(("xdotool type --delay 20 " + typed).c_str()), 0);
    ASSERT_TRUE(eventually([&] { return probes.key_down_count() >= start + typed.size(); }));
    EXPECT_EQ(probes.key_down_count(), start + typed.size());
  }
  const std::string log = ::testing::internal::GetCapturedStderr();

  // Neither the text, nor a character, key code or key symbol of it, in any notation.
  std::set<std::string> secret{typed};
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  for (char c : typed) {
    const KeySym keysym = XStringToKeysym(std::string(1, c).c_str());
    const unsigned keycode = XKeysymToKeycode(display, keysym);
    ASSERT_NE(keycode, 0u) << c;
    for (auto word :
         {std::string(1, c), std::to_string(keycode), std::to_string(keysym), fmt::format("{:x}", keysym),
          fmt::format("0x{:x}", keysym), fmt::format("{:x}", keycode), fmt::format("0x{:x}", keycode),
          std::string(XKeysymToString(keysym))})
      secret.insert(word);
  }
  XCloseDisplay(display);
  for (const auto& word : words_of(log)) EXPECT_FALSE(secret.contains(word)) << word << " in:\n" << log;
}

TEST(X11Screen, ListsTheScreenAndCapturesItInColour) {
  TestDesktop desktop;
  desktop.create({.x = 100, .y = 50, .width = 40, .height = 30, .background = 0xFF0000});
  desktop.create({.x = 200, .y = 50, .width = 40, .height = 30, .background = 0x0080FF});
  X11Probes probes;

  auto displays = probes.displays();
  ASSERT_TRUE(displays.ok()) << displays.error();
  ASSERT_EQ(displays->size(), 1u);
  EXPECT_EQ(displays->front().width, 1280u);
  EXPECT_EQ(displays->front().height, 800u);

  auto image = probes.capture_display(displays->front());
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 800);
  EXPECT_EQ(image->stride, 1280 * 4);
  EXPECT_EQ(image->pixels.size(), 1280u * 4 * 800);
  EXPECT_EQ(pixel_at(*image, 110, 60), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(*image, 210, 60), (std::array<std::uint8_t, 4>{0, 128, 255, 255}));
}

TEST(X11Screen, ListsMonitorsPrimaryFirstAndCapturesEachAtItsPlace) {
  TestDesktop desktop;
  const auto add_monitor = [&](const char* name, int x, bool primary) {
    XRRMonitorInfo monitor{.name = desktop.atom(name),
                           .primary = primary,
                           .automatic = False,
                           .noutput = 0,
                           .x = x,
                           .y = 0,
                           .width = 640,
                           .height = 800,
                           .mwidth = 170,
                           .mheight = 212};
    XRRSetMonitor(desktop.display(), desktop.root(), &monitor);
    XSync(desktop.display(), False);
  };
  add_monitor("LEFT", 0, false);
  add_monitor("RIGHT", 640, true);
  desktop.create({.x = 700, .y = 100, .width = 20, .height = 20, .background = 0xFFFF00});
  X11Probes probes;

  auto displays = probes.displays();
  ASSERT_TRUE(displays.ok()) << displays.error();
  // The output's own monitor stays beside the two made by hand.
  ASSERT_EQ(displays->size(), 3u);
  EXPECT_EQ((*displays)[0].name, "RIGHT");
  EXPECT_TRUE((*displays)[0].primary);
  EXPECT_EQ((*displays)[0].x, 640);
  EXPECT_EQ((*displays)[1].name, "LEFT");
  EXPECT_EQ((*displays)[2].width, 1280u);

  auto image = probes.capture_display((*displays)[0]);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(pixel_at(*image, 65, 105), (std::array<std::uint8_t, 4>{255, 255, 0, 255}));
}

TEST(X11Windows, ListsClientsInStackingOrderWithTheirState) {
  TestDesktop desktop;
  const Window bottom =
      desktop.create({.app_class = "One", .net_wm_name = "first", .pid = 11, .x = 5, .y = 6});
  const Window hidden = desktop.create({.app_class = "Two", .pid = 22});
  const Window unmapped = desktop.create({.app_class = "Three", .pid = 33, .mapped = false});
  const Window top = desktop.create({.app_class = "Four", .net_wm_name = "top"});
  desktop.set_hidden(hidden);
  desktop.set_stacking({bottom, hidden, unmapped, top});
  X11Probes probes;

  auto windows = probes.windows();
  ASSERT_TRUE(windows.ok()) << windows.error();
  ASSERT_EQ(windows->size(), 4u);
  const std::vector<std::uint64_t> expected_ids = {bottom, hidden, unmapped, top};
  for (std::size_t i = 0; i < windows->size(); ++i) {
    EXPECT_EQ((*windows)[i].id, expected_ids[i]);
    EXPECT_EQ((*windows)[i].z, static_cast<std::int64_t>(i));
  }
  const WindowInfo& first = windows->front();
  EXPECT_EQ(first.app_name, "One");
  EXPECT_EQ(first.title, "first");
  EXPECT_EQ(first.pid, 11u);
  EXPECT_EQ(first.minimised, false);
  EXPECT_EQ(first.x, 5);
  EXPECT_EQ(first.y, 6);
  EXPECT_EQ(first.width, 200u);
  EXPECT_EQ((*windows)[1].minimised, true) << "_NET_WM_STATE_HIDDEN";
  EXPECT_EQ((*windows)[2].minimised, true) << "not viewable";
  EXPECT_EQ((*windows)[3].pid, std::nullopt);
}

TEST(X11Windows, CapturesOneWindowClippedToTheScreen) {
  TestDesktop desktop;
  const Window inside = desktop.create({.x = 10, .y = 10, .width = 64, .height = 48, .background = 0x00FF00});
  const Window straddling =
      desktop.create({.x = 1250, .y = 780, .width = 100, .height = 100, .background = 0xFF});
  const Window unmapped = desktop.create({.mapped = false});
  X11Probes probes;

  auto image = probes.capture_window(inside);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 48);
  EXPECT_EQ(pixel_at(*image, 32, 24), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));

  image = probes.capture_window(straddling);
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->height, 20);
  EXPECT_EQ(pixel_at(*image, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

  EXPECT_EQ(probes.capture_window(unmapped).error(), "window is not viewable");
  EXPECT_EQ(probes.capture_window(0x7FFFFFF).error(), "window not found");
}

// Points DISPLAY elsewhere for one test; the tests after it keep the test server.
class DisplayOverride {
 public:
  explicit DisplayOverride(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  ~DisplayOverride() { old_ ? ::setenv("DISPLAY", old_->c_str(), 1) : ::unsetenv("DISPLAY"); }
  DisplayOverride(const DisplayOverride&) = delete;
  DisplayOverride& operator=(const DisplayOverride&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(X11NoDisplay, EveryProbeReportsNothing) {
  DisplayOverride no_server(":4093");
  auto probes = make_probes();
  EXPECT_FALSE(probes->idle_seconds());
  EXPECT_FALSE(probes->front_window());
  EXPECT_EQ(probes->key_down_count(), 0u);
  EXPECT_TRUE(probes->screen_capture_allowed());
  EXPECT_TRUE(probes->displays()->empty());
  EXPECT_TRUE(probes->windows()->empty());
  EXPECT_FALSE(probes->capture_display({.name = "screen", .width = 10, .height = 10}).ok());
  EXPECT_FALSE(probes->capture_window(1).ok());
}

// A server of our own that the test can take away.
class OwnServer {
 public:
  OwnServer() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x200x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number and then a newline, and dies if the pipe is gone before the newline.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
  }
  ~OwnServer() { stop(); }
  const std::string& display() const { return display_; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(X11ServerGone, ProbesReportNothingAndShutDownCleanly) {
  OwnServer server;
  DisplayOverride own_server(server.display());
  auto probes = std::make_unique<X11Probes>();
  ASSERT_TRUE(probes->idle_seconds());
  ASSERT_GE(probes->key_down_count(), 1u);

  server.stop();
  EXPECT_FALSE(probes->idle_seconds());
  EXPECT_TRUE(probes->displays()->empty());
  EXPECT_TRUE(eventually([&] { return probes->key_down_count() == 0; }));
  probes.reset();  // must not hang on the dead connections
}

}  // namespace
}  // namespace platform
