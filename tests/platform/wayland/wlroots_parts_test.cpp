// The wlroots backend's pieces that need no compositor: the window-box arithmetic, sway's layout
// tree, and Hyprland's answers over a socket that stands in for Hyprland's.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cmath>

#include "fake_hyprland.h"
#include "platform/wlroots/hyprland_ipc.h"
#include "platform/wlroots/sway_ipc.h"
#include "platform/wlroots/window_place.h"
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

const char* kMonitors = R"([
  {"id":0,"name":"DP-1","width":2560,"height":1440,"x":0,"y":0,"scale":1.5,"transform":0,"focused":false},
  {"id":1,"name":"HDMI-A-1","width":1920,"height":1080,"x":1707,"y":0,"scale":1.0,"transform":0,"focused":true}])";

TEST(HyprlandAnswers, PlaceTheActiveWindowOnItsMonitor) {
  const auto found = active_in(
      R"({"address":"0x5","at":[1807,60],"size":[800,600],"monitor":1,"class":"kitty","title":"shell","pid":321})",
      kMonitors);
  ASSERT_TRUE(found && found->place);
  EXPECT_EQ(found->app_id, "kitty");
  EXPECT_EQ(found->title, "shell");
  EXPECT_EQ(found->pid, 321u);
  EXPECT_EQ(found->place->output, "HDMI-A-1");
  EXPECT_EQ(window_pixels(*found->place), (PixelBox{100, 60, 800, 600}));

  // A monitor's size is in its mode's pixels: 2560 at scale 1.5 is 1706.67 wide in the layout.
  const auto scaled = active_in(R"({"at":[100,100],"size":[400,200],"monitor":0,"class":"a"})", kMonitors);
  ASSERT_TRUE(scaled && scaled->place);
  EXPECT_EQ(window_pixels(*scaled->place), (PixelBox{150, 150, 600, 300}));
  const auto spanning = active_in(R"({"at":[1500,100],"size":[400,200],"monitor":0,"class":"a"})", kMonitors);
  ASSERT_TRUE(spanning && spanning->place);
  EXPECT_FALSE(window_pixels(*spanning->place));

  // Nothing active, not JSON, a monitor that is not listed or a place that is not two numbers.
  EXPECT_FALSE(active_in("{}", kMonitors));
  EXPECT_FALSE(active_in("ok", kMonitors));
  EXPECT_FALSE(active_in(R"({"class":"a"})", std::string(100000, '[')));
  for (const char* window : {R"({"at":[1,1],"size":[9,9],"monitor":7,"class":"a"})",
                             R"({"at":[1],"size":[9,9],"monitor":0,"class":"a"})",
                             R"({"at":[1,"1"],"size":[9,9],"monitor":0,"class":"a"})",
                             R"({"at":[1,1],"size":[9,9],"class":"a"})"}) {
    const auto unplaced = active_in(window, kMonitors);
    ASSERT_TRUE(unplaced) << window;
    EXPECT_FALSE(unplaced->place) << window;
  }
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
       {"j/monitors", kMonitors}},
      2);
  const auto found = ask_hyprland_for_focus(path);
  EXPECT_EQ(hyprland.commands(), (std::vector<std::string>{"j/activewindow", "j/monitors"}));
  ASSERT_TRUE(found && found->place);
  EXPECT_EQ(window_pixels(*found->place), (PixelBox{100, 60, 800, 600}));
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
