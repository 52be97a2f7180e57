// The wlroots backend on a real headless sway (scripts/with-sway): the window list of
// wlr-foreign-toplevel-management, pids, window places and layout events from sway's IPC, idle time
// from org_kde_kwin_idle (sway 1.7) or ext-idle-notify, screenshots through wlr-screencopy.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_cases.h"
#include "fake_hyprland.h"
#include "fake_keyboard.h"
#include "platform/make_probes.h"
#include "platform/wlroots/hyprland_ipc.h"
#include "platform/wlroots/wlroots_probes.h"
#include "support/child_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

// Xlib defines Status as a macro: X headers come after ours.
#include <X11/Xlib.h>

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

bool swaymsg(const std::string& command) {
  return std::system(("swaymsg -q '" + command + "'").c_str()) == 0;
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
  // The recorder runs once the page has taken the program out of setup: a switch then writes the
  // window left behind. Switch until it does, ending with the editor in front and seen there.
  support::TestWindow other(support::WindowKind::wayland, "orv-other", "elsewhere");
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  const auto store_path = data / "captures" / "personal" / "data.db";
  const auto seconds_of = [&](const std::string& app_name) -> std::int64_t {
    if (!std::filesystem::exists(store_path)) return -1;
    support::SqliteProbe store(store_path);
    return store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = '" +
                         app_name + "'");
  };
  ASSERT_TRUE(support::soon([] { return swaymsg("[app_id=orv-other] focus"); }, std::chrono::seconds(30)));
  bool recording = false;
  for (int round = 0; round < 30 && !recording; ++round) {
    ASSERT_TRUE(swaymsg("[app_id=orv-other] focus"));
    (void)support::soon([&] { return seconds_of("orv-editor") > 0; }, std::chrono::seconds(2));
    ASSERT_TRUE(swaymsg("[app_id=orv-editor] focus"));
    recording = support::soon([&] { return seconds_of("orv-other") > 0; }, std::chrono::seconds(2));
  }
  ASSERT_TRUE(recording) << app.stderr_text();
  const auto editor_seconds = std::max<std::int64_t>(seconds_of("orv-editor"), 0);
  // The seconds to keep: the editor's time in front is what is measured, not a wait for an event.
  const auto in_front = std::chrono::seconds(3);
  const auto since = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(in_front);
  (void)std::system("swaymsg -q exit 2>/dev/null");  // sway ends before it answers
  const auto most =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since);
  EXPECT_EQ(app.wait_exit(std::chrono::seconds(20)), 0) << app.stderr_text();
  const auto& log = app.stderr_text();
  EXPECT_NE(log.find("[quit] the display closed with the desktop session: recording stops"),
            std::string::npos)
      << log;
  const auto kept = seconds_of("orv-editor") - editor_seconds;
  EXPECT_GE(kept, in_front.count() - 1) << "the editor's open interval is lost";
  EXPECT_LE(kept, most.count() + 2);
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

TEST(WlrootsDesktop, WithoutSwaysIpcTheRowsStoreNoPid) {
  support::recording_case(sway(false));
}

TEST(WlrootsDesktop, TakesTheFrontWindowAndSkipsAPrivacyApp) {
  support::screenshot_case(sway(true));
}

// The front window's shot as the screenshot recorder asks for it.
util::Result<platform::RgbaImage> window_shot(platform::Probes& probes) {
  auto front = probes.front_window();
  auto windows = probes.windows();
  if (!front || !windows || windows->size() != 1) return util::err("no front window listed");
  return probes.capture_window((*windows)[0].id);
}

// The first shot once the compositor has said which monitor a new window is on.
util::Result<platform::RgbaImage> first_window_shot(platform::Probes& probes) {
  util::Result<platform::RgbaImage> shot = util::err("none yet");
  support::soon([&] { return (shot = window_shot(probes)).ok(); });
  return shot;
}

struct Colours {
  std::size_t red = 0, blue = 0, all = 0;
};

Colours colours_in(const platform::RgbaImage& image) {
  Colours counted;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* pixel = image.pixels.data() + static_cast<std::size_t>(y) * image.stride + x * 4;
      counted.red += pixel[0] > 200 && pixel[1] < 60 && pixel[2] < 60;
      counted.blue += pixel[2] > 200 && pixel[0] < 60 && pixel[1] < 60;
      ++counted.all;
    }
  }
  return counted;
}

// The window's box in sway's layout tree: its "rect" (the monitors here are at scale 1).
nlohmann::json sway_box(const std::string& app_id) {
  const auto tree = nlohmann::json::parse(sway_tree(), nullptr, false);
  std::vector<const nlohmann::json*> nodes{&tree};
  while (!nodes.empty()) {
    const nlohmann::json& node = *nodes.back();
    nodes.pop_back();
    if (!node.is_object()) continue;
    if (node.value("app_id", nlohmann::json()) == app_id) return node["rect"];
    for (const char* key : {"nodes", "floating_nodes"}) {
      if (auto children = node.find(key); children != node.end() && children->is_array()) {
        for (const auto& child : *children) nodes.push_back(&child);
      }
    }
  }
  return {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}};
}

// The shot is the window alone: its size within 4 % of the box sway gives it, its colour nearly
// everywhere (its border is the window's too), no pixel of the other window.
void expect_window_alone(const util::Result<platform::RgbaImage>& shot, const std::string& app_id, bool red) {
  ASSERT_TRUE(shot) << shot.error();
  const auto box = sway_box(app_id);
  const int width = box["width"], height = box["height"];
  EXPECT_NEAR(shot->width, width, width * 0.04);
  EXPECT_NEAR(shot->height, height, height * 0.04);
  const Colours colours = colours_in(*shot);
  EXPECT_EQ(red ? colours.blue : colours.red, 0u) << "a pixel of the other window";
  EXPECT_GT(red ? colours.red : colours.blue, colours.all * 8 / 10);
}

// Two monitors, the window on the second: the shot is cut from the second monitor, whether the
// probes started before it was plugged in or with both present; once the window straddles both
// monitors, there is no shot at all.
TEST(WlrootsDesktop, TheWindowShotComesFromTheMonitorTheWindowIsOn) {
  auto started_before = sway(true).make_probes();
  ASSERT_TRUE(swaymsg("create_output"));
  ASSERT_TRUE(swaymsg("output HEADLESS-2 resolution 800x600 position 1280 0"));
  auto started_after = sway(true).make_probes();
  support::TestWindow first(support::WindowKind::wayland, "orv-blue", "first monitor", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*started_after, "orv-blue", "first monitor"); }));
  ASSERT_TRUE(swaymsg("focus output HEADLESS-2"));
  support::TestWindow second(support::WindowKind::wayland, "orv-red", "second monitor", "#ff0000");
  for (auto* probes : {started_before.get(), started_after.get()}) {
    ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "second monitor"); }))
        << support::describe_front(*probes);
    expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);
  }

  ASSERT_TRUE(
      swaymsg("[app_id=orv-red] floating enable, resize set 400 300, move absolute position 1100 100"));
  EXPECT_TRUE(support::soon([&] {
    auto shot = window_shot(*started_after);
    return !shot && shot.error() == "the window spans monitors";
  })) << "a window on two monitors is taken";
}

TEST(WlrootsDesktop, TheWindowShotIsTheFocusedWindowAloneNotItsNeighbour) {
  auto probes = sway(true).make_probes();
  support::TestWindow left(support::WindowKind::wayland, "orv-red", "left", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "left"); }));
  support::TestWindow right(support::WindowKind::wayland, "orv-blue", "right", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-blue", "right"); }));
  expect_window_alone(first_window_shot(*probes), "orv-blue", /*red=*/false);

  ASSERT_TRUE(swaymsg("focus left"));
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "left"); }));
  expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);
}

// The other window's share of a shot's pixels.
double share_of_other(const platform::RgbaImage& shot, bool red) {
  const Colours colours = colours_in(shot);
  return colours.all ? static_cast<double>(red ? colours.blue : colours.red) / colours.all : 1.0;
}

struct Tally {
  int kept = 0, refused = 0;
  double worst = 0;  // the largest share of the other window in a kept shot
};

// Red's shots, one after another until `until`.
Tally red_shots_until(platform::Probes& probes, std::chrono::steady_clock::time_point until) {
  Tally tally;
  while (std::chrono::steady_clock::now() < until) {
    if (const auto shot = window_shot(probes)) {
      ++tally.kept;
      tally.worst = std::max(tally.worst, share_of_other(*shot, /*red=*/true));
    } else {
      ++tally.refused;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the shots' pace
  }
  return tally;
}

// Red's shots while sway runs `steps` one after another, every 0.8 s, for 15 s: each kept shot
// holds at most 2 % of blue.
void expect_no_blue_while(platform::Probes& probes, std::vector<std::string> steps, const std::string& what) {
  std::jthread mover([steps = std::move(steps)](std::stop_token stop) {
    for (std::size_t step = 0; !stop.stop_requested(); ++step) {
      (void)swaymsg(steps[step % steps.size()]);
      std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the layout's pace, not a wait
    }
  });
  const Tally tally = red_shots_until(probes, std::chrono::steady_clock::now() + std::chrono::seconds(15));
  mover.request_stop();
  mover.join();
  EXPECT_LE(tally.worst, 0.02) << what << ": " << tally.kept << " kept, " << tally.refused << " refused";
}

// Red in front of blue, red going full screen, tiled, floating and tiled again, at scale 1.5 and 1;
// then, tiled side by side, the monitor's scale going between 1 and 1.5 (sway 1.7 tells that over
// Wayland alone): the picture lags the layout sway tells, so a crop taken meanwhile may be half
// blue. Once the layout rests, shots are kept again.
TEST(WlrootsDesktop, NoWindowShotHoldsAnotherWindowWhileTheLayoutMoves) {
  auto probes = sway(true).make_probes();
  support::TestWindow blue(support::WindowKind::wayland, "orv-blue", "behind", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-blue", "behind"); }));
  support::TestWindow red(support::WindowKind::wayland, "orv-red", "front", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "front"); }));
  for (const char* scale : {"1.5", "1"}) {
    ASSERT_TRUE(swaymsg(std::string("output HEADLESS-1 scale ") + scale));
    expect_no_blue_while(*probes,
                         {"[app_id=orv-red] fullscreen enable", "[app_id=orv-red] fullscreen disable",
                          "[app_id=orv-red] floating enable", "[app_id=orv-red] floating disable"},
                         std::string("scale ") + scale);
  }
  ASSERT_TRUE(swaymsg("[app_id=orv-red] fullscreen disable, floating disable"));
  expect_no_blue_while(*probes, {"output HEADLESS-1 scale 1.5", "output HEADLESS-1 scale 1"},
                       "scale changes");
  ASSERT_TRUE(swaymsg("output HEADLESS-1 scale 1"));
  expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);
}

// A window that takes 0.18 s to draw itself at a new size, going full screen just before a shot:
// the shot waits for the layout to settle and is the red window alone, or there is none.
TEST(WlrootsDesktop, AShotJustAfterALayoutChangeWaitsForTheWindowToRedraw) {
  auto probes = sway(true).make_probes();
  support::TestWindow blue(support::WindowKind::wayland, "orv-blue", "behind", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-blue", "behind"); }));
  ::setenv("ORV_TEST_WINDOW_REDRAW_MS", "180", 1);
  support::TestWindow red(support::WindowKind::wayland, "orv-red", "front", "#ff0000");
  ::unsetenv("ORV_TEST_WINDOW_REDRAW_MS");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "front"); }));
  Tally tally;
  for (int round = 0; round < 8; ++round) {
    ASSERT_TRUE(swaymsg("[app_id=orv-red] fullscreen toggle"));
    const auto shot = window_shot(*probes);
    if (!shot) {
      ++tally.refused;
      continue;
    }
    ++tally.kept;
    tally.worst = std::max(tally.worst, share_of_other(*shot, /*red=*/true));
  }
  EXPECT_LE(tally.worst, 0.02) << tally.kept << " kept, " << tally.refused << " refused";
  EXPECT_GT(tally.kept, 0) << "no shot waited for the layout to settle";
}

// A floating window over part of the front one: no shot, said once in the log; with the floating
// window tiled beside it, the front window's shot is taken again.
TEST(WlrootsDesktop, NoWindowShotWhileAnotherWindowLiesOverIt) {
  auto probes = sway(true).make_probes();
  support::TestWindow red(support::WindowKind::wayland, "orv-red", "sheet", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "sheet"); }));
  support::TestWindow blue(support::WindowKind::wayland, "orv-blue", "chat", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-blue", "chat"); }));
  ASSERT_TRUE(
      swaymsg("[app_id=orv-blue] floating enable, resize set 400 300, move absolute position 500 300"));
  ASSERT_TRUE(swaymsg("[app_id=orv-red] focus"));
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "sheet"); }));
  ::testing::internal::CaptureStderr();
  int covered = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const auto shot = window_shot(*probes);
    ASSERT_FALSE(shot) << "a shot with " << share_of_other(*shot, /*red=*/true) * 100 << " % of the chat";
    covered += shot.error() == "another window lies over the window";
  }
  EXPECT_GT(covered, 0);

  ASSERT_TRUE(swaymsg("[app_id=orv-blue] floating disable"));
  ASSERT_TRUE(swaymsg("[app_id=orv-red] focus"));
  expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string line =
      "[screenshot] privacy mode took no window shot: another window lies over the window";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "more than one line for one cause:\n" << log;
}

// An X11 program's pop-up (an override-redirect window: its menu, tooltip or own notification) is
// in none of sway's lists, but XWayland's server tells it: no shot while it lies over the front
// window, at scale 1 and 1.5, said once in the log; once it is gone the shot is taken again. An X11
// program's window in front, and one on another workspace (sway keeps it mapped where it was), are
// no pop-ups.
TEST(WlrootsDesktop, NoWindowShotWhileAnXWaylandPopUpLiesOverIt) {
  auto probes = sway(true).make_probes();
  support::TestWindow hidden(support::WindowKind::xwayland, "orv-hidden", "elsewhere", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-hidden", "elsewhere"); }));
  ASSERT_TRUE(swaymsg("[class=orv-hidden] move container to workspace 2"));
  support::TestWindow x11(support::WindowKind::xwayland, "orv-x11", "its own", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-x11", "its own"); }));
  auto shot = first_window_shot(*probes);
  ASSERT_TRUE(shot) << shot.error();
  EXPECT_EQ(share_of_other(*shot, /*red=*/true), 0.0);

  support::TestWindow red(support::WindowKind::wayland, "orv-red", "sheet", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "sheet"); }));
  expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);

  const std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(x) << "XWayland lets the test in (scripts/with-sway)";
  const auto box = sway_box("orv-red");
  XSetWindowAttributes attributes{.background_pixel = 0x0000FF, .override_redirect = True};
  const Window pop_up = XCreateWindow(x.get(), DefaultRootWindow(x.get()), box["x"].get<int>() + 40,
                                      box["y"].get<int>() + 40, 200, 120, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
  ::testing::internal::CaptureStderr();
  for (const char* scale : {"1", "1.5"}) {
    ASSERT_TRUE(swaymsg(std::string("output HEADLESS-1 scale ") + scale));
    XMapRaised(x.get(), pop_up);
    XSync(x.get(), False);
    for (int attempt = 0; attempt < 4; ++attempt) {
      shot = window_shot(*probes);
      ASSERT_FALSE(shot) << "scale " << scale << ": a shot with " << share_of_other(*shot, /*red=*/true) * 100
                         << " % of the pop-up";
      EXPECT_TRUE(shot.error() == "an X11 program's pop-up lies over the window" ||
                  shot.error() == "the layout changed less than a settle time before the shot")
          << shot.error();
    }
    XUnmapWindow(x.get(), pop_up);
    XSync(x.get(), False);
  }
  ASSERT_TRUE(swaymsg("output HEADLESS-1 scale 1"));  // the box sway gives is at scale 1
  expect_window_alone(first_window_shot(*probes), "orv-red", /*red=*/true);
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string line =
      "[screenshot] privacy mode took no window shot: an X11 program's pop-up lies over the window";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "more than one line for one cause:\n" << log;
}

// A window partly off its only monitor is refused for what it is, not as one spanning monitors.
TEST(WlrootsDesktop, AWindowPartlyOffItsMonitorIsRefusedAsSuch) {
  auto probes = sway(true).make_probes();
  support::TestWindow red(support::WindowKind::wayland, "orv-red", "sheet", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "sheet"); }));
  ASSERT_TRUE(
      swaymsg("[app_id=orv-red] floating enable, resize set 400 300, move absolute position 1100 100"));
  EXPECT_TRUE(support::soon([&] {
    auto shot = window_shot(*probes);
    return !shot && shot.error() == "the window lies partly off its monitor";
  })) << window_shot(*probes).error();
}

// Hyprland's IPC, stood in for by sockets that answer with the place sway gives the window, list
// the clients and send events: the shot is cut when nothing lies over the window and no event came
// between the looks; a client over it, or an event meanwhile, refuses it.
TEST(WlrootsDesktop, HyprlandsPlaceForTheWindowCutsTheShotOnlyWhenNothingMoves) {
  ::setenv("HYPRLAND_INSTANCE_SIGNATURE", "orv-test", 1);
  const std::string socket = platform::wlroots::hyprland_socket_path();
  support::FakeHyprlandEvents events(platform::wlroots::hyprland_event_socket_path(socket));
  auto probes = sway(false).make_probes();
  EXPECT_EQ(probes->window_shot_kind(), platform::WindowShotKind::crop_sees_windows_only);
  support::TestWindow left(support::WindowKind::wayland, "orv-red", "left", "#ff0000");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-red", "left"); }));
  support::TestWindow right(support::WindowKind::wayland, "orv-blue", "right", "#0000ff");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-blue", "right"); }));
  const auto box = sway_box("orv-blue");
  const nlohmann::json window{{"address", "0xb1"},
                              {"class", "orv-blue"},
                              {"title", "right"},
                              {"at", {box["x"], box["y"]}},
                              {"size", {box["width"], box["height"]}},
                              {"monitor", 0},
                              {"workspace", {{"id", 1}}},
                              {"floating", false},
                              {"fullscreen", 0}};
  const auto monitors = nlohmann::json::array({{{"id", 0},
                                                {"name", "HEADLESS-1"},
                                                {"width", 1280},
                                                {"height", 720},
                                                {"x", 0},
                                                {"y", 0},
                                                {"scale", 1.0},
                                                {"transform", 0},
                                                {"activeWorkspace", {{"id", 1}}},
                                                {"specialWorkspace", {{"id", 0}}}}});
  const nlohmann::json neighbour{{"address", "0xa1"},       {"class", "orv-red"}, {"at", {0, 0}},
                                 {"size", {box["x"], 720}}, {"monitor", 0},       {"workspace", {{"id", 1}}},
                                 {"floating", false},       {"mapped", true},     {"hidden", false}};
  support::FakeHyprland hyprland(socket, {{"j/activewindow", window.dump()},
                                          {"j/monitors", monitors.dump()},
                                          {"j/clients", nlohmann::json::array({window, neighbour}).dump()}});
  expect_window_alone(first_window_shot(*probes), "orv-blue", /*red=*/false);

  const auto refused_for = [&](const std::string& why) {
    return support::soon([&] {
      const auto shot = window_shot(*probes);
      return !shot && shot.error() == why;
    });
  };
  nlohmann::json chat = neighbour;
  chat["address"] = "0xc1";
  chat["floating"] = true;
  chat["at"] = {box["x"].get<int>() + 50, 50};
  chat["size"] = {200, 150};
  hyprland.set_answer("j/clients", nlohmann::json::array({window, neighbour, chat}).dump());
  EXPECT_TRUE(refused_for("another window lies over the window"));
  hyprland.set_answer("j/clients", nlohmann::json::array({window, neighbour}).dump());

  hyprland.before_answering([&](const std::string& command) {
    if (command == "j/monitors") events.send("movewindowv2>>b1,1,1\n");
  });
  EXPECT_TRUE(refused_for("the layout changed during the shot"));
  hyprland.before_answering(nullptr);
  expect_window_alone(first_window_shot(*probes), "orv-blue", /*red=*/false);
  ::unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
}

// Where the compositor does not tell where a window is (river, labwc, dwl, Wayfire; here sway with
// its IPC out of reach) privacy mode takes no shot, and the normal mode still takes every monitor.
TEST(WlrootsDesktop, WithoutTheWindowsPlacePrivacyModeTakesNoShot) {
  support::CaptureWorld world;
  auto probes = sway(false).make_probes();
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-editor", "notes.txt"); }));
  EXPECT_FALSE(probes->window_capture_available());
  auto taken = trackers::capture_now(*world.auth, *world.captures, *world.control, *probes);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(*taken, 0u) << "a whole monitor taken for the window";
  world.control->all_monitors = true;
  taken = trackers::capture_now(*world.auth, *world.captures, *world.control, *probes);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(*taken, 1u);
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

}  // namespace
