// The wlroots backend's pieces that need no compositor: the window-box arithmetic, what may lie over
// a window, sway's layout tree, the layout events' verdict on a crop, and Hyprland's answers and
// events over sockets that stand in for Hyprland's.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_hyprland.h"
#include "platform/wlroots/hyprland_ipc.h"
#include "platform/wlroots/layout_events.h"
#include "platform/wlroots/layout_watch.h"
#include "platform/wlroots/sway_ipc.h"
#include "platform/wlroots/window_cover.h"
#include "platform/wlroots/window_place.h"
#include "platform/wlroots/xwayland_windows.h"
#include "support/temp_dir.h"

namespace platform::wlroots {
namespace {

TEST(WindowPlace, CutsTheWindowsPixelsOutOfItsMonitorOrNothing) {
  const struct {
    const char* name;
    WindowPlace place;
    std::optional<PixelBox> box;
  } cases[] = {
      {"left half", {"A", {0, 0, 640, 720}, {0, 0, 1280, 720}, 1}, PixelBox{0, 0, 640, 720}},
      {"second monitor", {"B", {1380, 50, 400, 300}, {1280, 0, 800, 600}, 1}, PixelBox{100, 50, 400, 300}},
      {"scale 2", {"A", {480, 0, 480, 540}, {0, 0, 960, 540}, 2}, PixelBox{960, 0, 960, 1080}},
      // 333 x 1.5 = 499.5: the half pixel belongs to the neighbour too, and stays out.
      {"fractional scale", {"A", {333, 0, 333, 720}, {0, 0, 1280, 720}, 1.5}, PixelBox{500, 0, 499, 1080}},
      {"offset and scale",
       {"B", {2000, 100, 200, 100}, {1920, 0, 1280, 720}, 1.5},
       PixelBox{120, 150, 300, 150}},
      {"monitor above", {"B", {10, -700, 100, 100}, {0, -720, 1280, 720}, 1}, PixelBox{10, 20, 100, 100}},
      {"spans to the right", {"A", {1200, 0, 200, 100}, {0, 0, 1280, 720}, 1}, std::nullopt},
      {"spans to the left", {"B", {1200, 0, 200, 100}, {1280, 0, 800, 600}, 1}, std::nullopt},
      {"below the monitor", {"A", {0, 700, 100, 100}, {0, 0, 1280, 720}, 1}, std::nullopt},
      {"empty", {"A", {10, 10, 0, 100}, {0, 0, 1280, 720}, 1}, std::nullopt},
      {"rotated", {"A", {0, 0, 100, 100}, {0, 0, 1280, 720}, 1, true}, std::nullopt},
      {"no scale", {"A", {0, 0, 100, 100}, {0, 0, 1280, 720}, 0}, std::nullopt},
      {"not a number", {"A", {NAN, 0, 100, 100}, {0, 0, 1280, 720}, 1}, std::nullopt},
      {"huge", {"A", {0, 0, 1e12, 1e12}, {0, 0, 1e12, 1e12}, 1}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(window_pixels(c.place), c.box) << c.name;
}

// A box is worked out in the layout: it lands on the window only in a picture of the monitor's
// size at its scale (a fractional scale may round either way).
TEST(WindowPlace, TrustsOnlyAPictureOfTheMonitorsSizeAtItsScale) {
  const WindowPlace scaled{"A", {0, 0, 10, 10}, {0, 0, 853.33, 480}, 1.5};
  const struct {
    int width, height;
    bool fits;
  } cases[] = {
      {1280, 720, true}, {1279, 720, true}, {1278, 720, false}, {853, 480, false}, {1280, 722, false}};
  for (const auto& c : cases) EXPECT_EQ(is_picture_of_monitor(scaled, c.width, c.height), c.fits) << c.width;
}

TEST(WindowPlace, CutOutCopiesTheBoxOrRefusesOneOutsideThePicture) {
  RgbaImage monitor{.width = 4, .height = 3, .stride = 16};
  for (int i = 0; i < 12; ++i) monitor.pixels.insert(monitor.pixels.end(), {std::uint8_t(i), 0, 0, 255});
  auto window = cut_out(monitor, {1, 1, 2, 2});
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(window->width, 2);
  EXPECT_EQ(window->height, 2);
  EXPECT_EQ(window->stride, 8);
  std::vector<int> reds;
  for (std::size_t i = 0; i < window->pixels.size(); i += 4) reds.push_back(window->pixels[i]);
  EXPECT_EQ(reds, (std::vector<int>{5, 6, 9, 10}));
  for (const PixelBox box :
       {PixelBox{3, 0, 2, 1}, PixelBox{0, 2, 1, 2}, PixelBox{-1, 0, 1, 1}, PixelBox{0, 0, 0, 1}}) {
    EXPECT_FALSE(cut_out(monitor, box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  }
}

TEST(SwayTree, FindsTheFocusedWindowAtAnyDepthOrNothing) {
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

// Two outputs side by side, the second at scale 2 with `window` floating on it.
std::string two_outputs(const std::string& second_output_extra, const std::string& window) {
  return R"({"type":"root","rect":{"x":0,"y":0,"width":2240,"height":720},"nodes":[
    {"type":"output","name":"HEADLESS-1","scale":1.0,"transform":"normal","rect":{"x":0,"y":0,"width":1280,"height":720},
     "nodes":[{"type":"workspace","name":"1","nodes":[
       {"type":"con","focused":false,"app_id":"left","name":"l","rect":{"x":0,"y":0,"width":640,"height":720}}]}]},
    {"type":"output","name":"HEADLESS-2","scale":2.0,"rect":{"x":1280,"y":0,"width":960,"height":540})" +
         second_output_extra + R"(,
     "nodes":[{"type":"workspace","name":"2","focused":false,"nodes":[],"floating_nodes":[)" +
         window + R"(]}]}]})";
}

TEST(SwayTree, PlacesTheFocusedWindowOnTheOutputThatHoldsIt) {
  const std::string editor =
      R"({"type":"floating_con","focused":true,"pid":7,"app_id":"orv-editor","name":"notes",
          "rect":{"x":1380,"y":40,"width":300,"height":200}})";
  const auto found = focused_in_tree(two_outputs(R"(,"transform":"normal")", editor));
  ASSERT_TRUE(found && found->place);
  EXPECT_EQ(found->title, "notes");
  EXPECT_EQ(*found->place, (WindowPlace{.output = "HEADLESS-2",
                                        .window = {1380, 40, 300, 200},
                                        .monitor = {1280, 0, 960, 540},
                                        .scale = 2}));
  EXPECT_EQ(window_pixels(*found->place), (PixelBox{200, 80, 600, 400}));

  const auto rotated = focused_in_tree(two_outputs(R"(,"transform":"90")", editor));
  ASSERT_TRUE(rotated && rotated->place);
  EXPECT_TRUE(rotated->place->rotated);
  // No place: an empty workspace is focused, the window has no rect, its output no scale.
  const std::string no_rect = R"({"type":"con","focused":true,"app_id":"x"})";
  for (const auto& tree :
       {two_outputs("", no_rect),
        std::string(R"({"type":"output","name":"A","rect":{"x":0,"y":0,"width":9,"height":9},
                        "nodes":[{"type":"con","focused":true,"rect":{"x":0,"y":0,"width":9,"height":9}}]})"),
        std::string(R"({"type":"output","name":"A","rect":{"x":0,"y":0,"width":9,"height":9},"scale":1,
                        "nodes":[{"type":"workspace","focused":true,"rect":{"x":0,"y":0,"width":9,"height":9}}]})")}) {
    const auto unplaced = focused_in_tree(tree);
    ASSERT_TRUE(unplaced) << tree;
    EXPECT_FALSE(unplaced->place) << tree;
  }
}

TEST(WindowCover, AnythingThatMayBeDrawnOverPartOfTheWindowCoversIt) {
  const LayoutRect box{100, 100, 400, 300};
  const struct {
    const char* name;
    ShownWindow other;
    ShownWindow window;
    bool over;
  } cases[] = {
      {"floating over a corner of a tiled window", {{450, 350, 200, 200}, true}, {box}, true},
      {"floating inside", {{200, 200, 10, 10}, true}, {box}, true},
      {"floating beside, touching", {{500, 100, 200, 200}, true}, {box}, false},
      {"floating below, touching", {{100, 400, 200, 200}, true}, {box}, false},
      {"tiled neighbour, touching", {{0, 100, 100, 300}}, {box}, false},
      {"tiled overlapping tiled", {{450, 100, 200, 300}}, {box}, true},
      {"tiled under a floating window", {{0, 0, 1280, 720}}, {box, true}, false},
      {"tiled under a full-screen window", {{0, 0, 640, 720}}, {box, false, true}, false},
      {"full screen over a tiled window", {{0, 0, 1280, 720}, false, true}, {box}, true},
      {"full screen over a floating window", {{0, 0, 1280, 720}, false, true}, {box, true}, true},
      {"floating over a floating window", {{450, 350, 100, 100}, true}, {box, true}, true},
      {"floating over a full-screen window", {{450, 350, 100, 100}, true}, {box, false, true}, true},
      {"an unreadable box", {{NAN, NAN, NAN, NAN}}, {box}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_lie_over(c.other, c.window), c.over) << c.name;
    EXPECT_EQ(anything_over(c.window, {ShownWindow{{900, 600, 10, 10}, true}, c.other}), c.over) << c.name;
  }
  EXPECT_FALSE(anything_over({box}, {}));
}

// One workspace: the focused tiled window on the left, a tiled one on the right, `floating` over
// them; or, with `focus_floating`, the first floating window focused.
std::string workspace_tree(const std::string& floating, bool focus_floating = false) {
  return std::string(R"({"type":"root","nodes":[
    {"type":"output","name":"HEADLESS-1","scale":1.0,"rect":{"x":0,"y":0,"width":1280,"height":720},
     "nodes":[{"type":"workspace","name":"1","rect":{"x":0,"y":0,"width":1280,"height":720},"nodes":[
       {"type":"con","focused":)") +
         (focus_floating ? "false" : "true") +
         R"(,"visible":true,"app_id":"red","name":"r","rect":{"x":0,"y":0,"width":640,"height":720}},
       {"type":"con","focused":false,"visible":true,"app_id":"blue","name":"b","rect":{"x":640,"y":0,"width":640,"height":720}}],
      "floating_nodes":[)" +
         floating + R"(]}]}]})";
}

TEST(SwayTree, TellsWhetherAShownWindowMayLieOverTheFocusedOne) {
  const std::string floating_over =
      R"({"type":"floating_con","focused":false,"visible":true,"app_id":"chat","rect":{"x":500,"y":500,"width":300,"height":200}})";
  const struct {
    const char* name;
    std::string tree;
    std::optional<bool> covered;
  } cases[] = {
      {"tiled neighbours only", workspace_tree(""), false},
      {"a floating window over a corner", workspace_tree(floating_over), true},
      {"a floating window over the neighbour only",
       workspace_tree(
           R"({"type":"floating_con","visible":true,"app_id":"chat","rect":{"x":700,"y":100,"width":300,"height":200}})"),
       false},
      {"a floating window on a hidden workspace",
       workspace_tree(
           R"({"type":"floating_con","visible":false,"app_id":"chat","rect":{"x":500,"y":500,"width":300,"height":200}})"),
       false},
      {"a floating container's window over a corner",
       workspace_tree(
           R"({"type":"floating_con","rect":{"x":400,"y":400,"width":400,"height":200},"nodes":[
               {"type":"con","visible":true,"app_id":"chat","rect":{"x":400,"y":400,"width":400,"height":200}}]})"),
       true},
      {"a full-screen window",
       workspace_tree(R"({"type":"con","visible":true,"fullscreen_mode":1,"app_id":"video",
           "rect":{"x":0,"y":0,"width":1280,"height":720}})"),
       true},
      {"a shown window without a box",
       workspace_tree(R"({"type":"floating_con","visible":true,"app_id":"chat"})"), true},
      {"the focused window floating over both tiled ones",
       workspace_tree(
           R"({"type":"floating_con","focused":true,"visible":true,"app_id":"note","rect":{"x":500,"y":200,"width":300,"height":200}})",
           true),
       false},
      {"the focused window floating under another floating one",
       workspace_tree(
           R"({"type":"floating_con","focused":true,"visible":true,"app_id":"note","rect":{"x":400,"y":400,"width":300,"height":200}},)" +
               floating_over,
           true),
       true},
      {"the focused window without a box",
       R"({"type":"output","name":"A","scale":1,"rect":{"x":0,"y":0,"width":9,"height":9},
           "nodes":[{"type":"con","focused":true,"app_id":"x"}]})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = focused_in_tree(c.tree);
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->covered, c.covered) << c.name;
  }
  EXPECT_FALSE(focused_in_tree(workspace_tree(
      R"({"type":"floating_con","focused":true,"app_id":"chat","rect":{"x":1,"y":1,"width":2,"height":2}})")))
      << "two focused nodes";
}

const char* kMonitors = R"([
  {"id":0,"name":"DP-1","width":2560,"height":1440,"x":0,"y":0,"scale":1.5,"transform":0,"focused":false},
  {"id":1,"name":"HDMI-A-1","width":1920,"height":1080,"x":1707,"y":0,"scale":1.0,"transform":0,"focused":true}])";

// XWayland's windows are looked at only while an Xwayland process serves the display: a compositor
// that starts XWayland on demand must not be made to by a look.
TEST(XWaylandWindows, AreLookedAtOnlyWhereXwaylandServesTheDisplay) {
  support::TempDir proc;
  const auto process = [&](const char* pid, const std::string& command_line) {
    std::filesystem::create_directories(proc.path() / pid);
    std::ofstream(proc.path() / pid / "cmdline", std::ios::binary) << command_line;
  };
  using namespace std::string_literals;
  process("17", "/usr/bin/Xwayland\0:1\0-rootless\0-terminate\0-listenfd\0009\0"s);
  process("18", "bash\0:0\0"s);
  process("19", "/usr/bin/Xwaylandish\0:2\0"s);
  process("self", "Xwayland\0:3\0"s);  // not a process's folder
  process("20", "");                   // a kernel thread
  EXPECT_TRUE(xwayland_serves(":1", proc.path()));
  for (const char* display : {":0", ":2", ":3", ":9", ""})
    EXPECT_FALSE(xwayland_serves(display, proc.path())) << display;
}

TEST(HyprlandAnswers, PlaceTheActiveWindowOnItsMonitor) {
  const auto found = active_in(
      R"({"address":"0x5","at":[1807,60],"size":[800,600],"monitor":1,"class":"kitty","title":"shell","pid":321})",
      kMonitors, "[]");
  ASSERT_TRUE(found && found->place);
  EXPECT_EQ(found->app_id, "kitty");
  EXPECT_EQ(found->title, "shell");
  EXPECT_EQ(found->pid, 321u);
  EXPECT_EQ(found->place->output, "HDMI-A-1");
  EXPECT_EQ(window_pixels(*found->place), (PixelBox{100, 60, 800, 600}));

  // A monitor's size is in its mode's pixels: 2560 at scale 1.5 is 1706.67 wide in the layout.
  const auto scaled =
      active_in(R"({"at":[100,100],"size":[400,200],"monitor":0,"class":"a"})", kMonitors, "[]");
  ASSERT_TRUE(scaled && scaled->place);
  EXPECT_EQ(window_pixels(*scaled->place), (PixelBox{150, 150, 600, 300}));
  const auto spanning =
      active_in(R"({"at":[1500,100],"size":[400,200],"monitor":0,"class":"a"})", kMonitors, "[]");
  ASSERT_TRUE(spanning && spanning->place);
  EXPECT_FALSE(window_pixels(*spanning->place));

  // Nothing active, not JSON, a monitor that is not listed or a place that is not two numbers.
  EXPECT_FALSE(active_in("{}", kMonitors, "[]"));
  EXPECT_FALSE(active_in("ok", kMonitors, "[]"));
  EXPECT_FALSE(active_in(R"({"class":"a"})", std::string(100000, '['), "[]"));
  for (const char* window : {R"({"at":[1,1],"size":[9,9],"monitor":7,"class":"a"})",
                             R"({"at":[1],"size":[9,9],"monitor":0,"class":"a"})",
                             R"({"at":[1,"1"],"size":[9,9],"monitor":0,"class":"a"})",
                             R"({"at":[1,1],"size":[9,9],"class":"a"})"}) {
    const auto unplaced = active_in(window, kMonitors, "[]");
    ASSERT_TRUE(unplaced) << window;
    EXPECT_FALSE(unplaced->place) << window;
  }
}

// Hyprland's clients beside the active window (tiled, on workspace 2 of monitor 1, whose special
// workspace -98 is shown over it).
TEST(HyprlandAnswers, TellWhetherAnotherClientMayLieOverTheActiveWindow) {
  const char* active =
      R"({"address":"0xa","at":[100,100],"size":[400,300],"monitor":1,"workspace":{"id":2,"name":"2"},
          "floating":false,"fullscreen":false,"class":"sheet"})";
  const char* monitors =
      R"([{"id":1,"name":"DP-1","width":1920,"height":1080,"x":0,"y":0,"scale":1,"transform":0,
      "activeWorkspace":{"id":2},"specialWorkspace":{"id":-98,"name":"special:chat"}}])";
  const auto client = [](const std::string& fields) {
    return R"({"address":"0xb","mapped":true,"hidden":false,"monitor":1,"workspace":{"id":2},"floating":true,
               "fullscreen":false,"pinned":false,"at":[450,350],"size":[300,200],)" +
           fields + R"("class":"chat"})";
  };
  const struct {
    const char* name;
    std::string clients;
    std::optional<bool> covered;
  } cases[] = {
      {"no other client", "[]", false},
      {"the active window itself", std::string("[") + active + "]", false},
      {"a floating client over a corner", "[" + client("") + "]", true},
      {"a tiled neighbour, touching", "[" + client(R"("floating":false,"at":[500,100],)") + "]", false},
      {"a floating client on another workspace", "[" + client(R"("workspace":{"id":3},)") + "]", false},
      {"a floating client on the special workspace shown", "[" + client(R"("workspace":{"id":-98},)") + "]",
       true},
      {"a client pinned from another workspace", "[" + client(R"("workspace":{"id":5},"pinned":true,)") + "]",
       true},
      {"a hidden group member", "[" + client(R"("hidden":true,)") + "]", false},
      {"an unmapped client", "[" + client(R"("mapped":false,)") + "]", false},
      {"a client on another monitor", "[" + client(R"("monitor":0,)") + "]", false},
      {"a full-screen client (a mode)",
       "[" + client(R"("floating":false,"fullscreen":2,"at":[0,0],"size":[1920,1080],)") + "]", true},
      {"a client without a place", R"([{"address":"0xb","monitor":1,"workspace":{"id":2}}])", true},
      {"not a list", "oops", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = active_in(active, monitors, c.clients);
    ASSERT_TRUE(found && found->place) << c.name;
    EXPECT_EQ(found->covered, c.covered) << c.name;
  }
}

TEST(LayoutEvents, KeepACropOnlyWhenTheLayoutStoodStillFromASettleTimeBeforeTheCapture) {
  const auto capture = LayoutClock::time_point{} + std::chrono::hours(1);
  const LayoutStamp quiet{.heard = true, .changes = 4, .last_change = capture - std::chrono::seconds(5)};
  const auto with = [&](auto change) {
    LayoutStamp stamp = quiet;
    change(stamp);
    return stamp;
  };
  const struct {
    const char* name;
    LayoutStamp before, after;
    LayoutVerdict verdict;
  } cases[] = {
      {"quiet for long", quiet, quiet, LayoutVerdict::steady},
      {"no change ever heard", with([](auto& s) { s.last_change.reset(); }),
       with([](auto& s) { s.last_change.reset(); }), LayoutVerdict::steady},
      {"not heard before", with([](auto& s) { s.heard = false; }), quiet, LayoutVerdict::not_heard},
      {"not heard after", quiet, with([](auto& s) { s.heard = false; }), LayoutVerdict::not_heard},
      {"an event between the looks", quiet, with([&](auto& s) {
         ++s.changes;
         s.last_change = capture;
       }),
       LayoutVerdict::changed_meanwhile},
      {"an event arriving at the first look", with([](auto& s) { s.arriving = true; }), quiet,
       LayoutVerdict::changed_meanwhile},
      {"an event arriving at the second look", quiet, with([](auto& s) { s.arriving = true; }),
       LayoutVerdict::changed_meanwhile},
      {"a change just before",
       with([&](auto& s) { s.last_change = capture - std::chrono::milliseconds(180); }),
       with([&](auto& s) { s.last_change = capture - std::chrono::milliseconds(180); }),
       LayoutVerdict::settling},
      {"a change just under the settle time before",
       with([&](auto& s) { s.last_change = capture - kLayoutSettleTime + std::chrono::milliseconds(1); }),
       with([&](auto& s) { s.last_change = capture - kLayoutSettleTime + std::chrono::milliseconds(1); }),
       LayoutVerdict::settling},
      {"a change the settle time before", with([&](auto& s) { s.last_change = capture - kLayoutSettleTime; }),
       with([&](auto& s) { s.last_change = capture - kLayoutSettleTime; }), LayoutVerdict::steady},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_layout(c.before, c.after, capture), c.verdict) << c.name;
}

TEST(LayoutEvents, EverythingButTitlesMarksAndUrgencyMovesWindows) {
  constexpr std::uint32_t workspace = 0x80000000, output = 0x80000001, window = 0x80000003, tick = 0x80000007;
  const struct {
    std::uint32_t type;
    const char* payload;
    bool moves;
  } sway_cases[] = {
      {window, R"({"change":"new"})", true},         {window, R"({"change":"close"})", true},
      {window, R"({"change":"focus"})", true},       {window, R"({"change":"fullscreen_mode"})", true},
      {window, R"({"change":"floating"})", true},    {window, R"({"change":"move"})", true},
      {window, R"({"change":"title"})", false},      {window, R"({"change":"mark"})", false},
      {window, R"({"change":"urgent"})", false},     {window, "not json", true},
      {workspace, R"({"change":"focus"})", true},    {workspace, R"({"change":"urgent"})", false},
      {output, R"({"change":"unspecified"})", true}, {tick, R"({"first":true})", false},
  };
  for (const auto& c : sway_cases)
    EXPECT_EQ(sway_event_moves_windows(c.type, c.payload), c.moves) << c.payload;
  const struct {
    const char* line;
    bool moves;
  } hyprland_cases[] = {
      {"openwindow>>5,2,kitty,shell", true},
      {"fullscreen>>1", true},
      {"changefloatingmode>>5,1", true},
      {"movewindowv2>>5,3,3", true},
      {"workspace>>2", true},
      {"windowtitle>>5", false},
      {"windowtitlev2>>5,shell", false},
      {"activelayout>>kb,us", false},
      {"garbled", true},
  };
  for (const auto& c : hyprland_cases) EXPECT_EQ(hyprland_event_moves_windows(c.line), c.moves) << c.line;
}

class HyprlandSocket : public ::testing::Test {
 protected:
  HyprlandSocket() {
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    ::setenv("HYPRLAND_INSTANCE_SIGNATURE", "v0.41_1700000000_abc", 1);
  }
  ~HyprlandSocket() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
  }
  support::TempDir runtime_;
};

TEST_F(HyprlandSocket, IsAskedForTheActiveWindowAndTheMonitors) {
  const std::string path = hyprland_socket_path();
  EXPECT_EQ(path, (runtime_.path() / "hypr/v0.41_1700000000_abc/.socket.sock").string());
  support::FakeHyprland hyprland(
      path,
      {{"j/activewindow", R"({"at":[1807,60],"size":[800,600],"monitor":1,"class":"kitty"})"},
       {"j/monitors", kMonitors},
       {"j/clients", "[]"}},
      3);
  const auto found = ask_hyprland_for_focus(path);
  EXPECT_EQ(hyprland.commands(), (std::vector<std::string>{"j/activewindow", "j/monitors", "j/clients"}));
  ASSERT_TRUE(found && found->place);
  EXPECT_EQ(window_pixels(*found->place), (PixelBox{100, 60, 800, 600}));
}

template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Each line that moves windows is a change; a title is not; half a line is an event on its way; a
// Hyprland that hangs up is not heard until it is back.
TEST_F(HyprlandSocket, TheEventSocketStampsEachLayoutChange) {
  const std::string path = hyprland_event_socket_path(hyprland_socket_path());
  EXPECT_EQ(path, (runtime_.path() / "hypr/v0.41_1700000000_abc/.socket2.sock").string());
  auto watch = LayoutWatch::of_hyprland(path);
  EXPECT_FALSE(watch->stamp().heard) << "nothing listens yet";
  support::FakeHyprlandEvents events(path);
  ASSERT_TRUE(eventually([&] { return watch->stamp().heard && events.listeners() == 1; }));
  const auto first = watch->stamp();
  EXPECT_TRUE(first.last_change) << "what changed before it listened is not known";
  events.send("windowtitle>>5\nactivelayout>>kb,us\nfullscr");
  ASSERT_TRUE(eventually([&] { return watch->stamp().arriving; }));
  EXPECT_EQ(watch->stamp().changes, first.changes);
  events.send("een>>1\n");
  ASSERT_TRUE(eventually([&] { return watch->stamp().changes == first.changes + 1; }));
  EXPECT_FALSE(watch->stamp().arriving);
  EXPECT_GT(*watch->stamp().last_change, *first.last_change);
  events.hang_up();
  EXPECT_TRUE(eventually([&] { return !watch->stamp().heard; }));
  EXPECT_TRUE(eventually([&] { return watch->stamp().heard; })) << "not listening again";
}

TEST_F(HyprlandSocket, NoAnswerIsNoPlace) {
  const std::string path = hyprland_socket_path();
  EXPECT_FALSE(ask_hyprland_for_focus(path)) << "nothing listens";
  support::FakeHyprland silent(path, {}, 1, support::FakeHyprland::Mode::silent);
  EXPECT_FALSE(ask_hyprland_for_focus(path));
  // A signature that would lead out of Hyprland's folder names no socket.
  for (const char* signature : {"../../etc", "a/b", "..", ""}) {
    ::setenv("HYPRLAND_INSTANCE_SIGNATURE", signature, 1);
    EXPECT_EQ(hyprland_socket_path(), "") << signature;
  }
}

}  // namespace
}  // namespace platform::wlroots
