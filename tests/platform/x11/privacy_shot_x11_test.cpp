// Privacy mode's window shot on a real X server holds the front window's pixels alone. With a
// compositing manager it is the window's own picture, whole, though another window lies over it;
// without one, a crop of the screen, refused (and said once) while another window lies over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "platform/make_probes.h"
#include "support/capture_world.h"
#include "support/child_process.h"
#include "support/saved_shot.h"
#include "trackers/capture_now.h"

// Xlib defines Status as a macro: X headers come after ours.
#include "test_desktop.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr unsigned long kFrontColour = 0xCC2211;
constexpr unsigned long kCoverColour = 0x11CC22;

// xcompmgr on the test's display, holding the compositing manager's selection once it runs.
class CompositingManager {
 public:
  explicit CompositingManager(support::TestDesktop& desktop)
      : process_({"/usr/bin/xcompmgr"}, std::vector<std::string>(environ, environ + count_environ())) {
    const Atom selection = desktop.atom("_NET_WM_CM_S0");
    running_ = support::eventually([&] { return XGetSelectionOwner(desktop.display(), selection) != None; });
  }
  bool running() const { return running_; }

 private:
  static std::size_t count_environ() {
    std::size_t n = 0;
    while (environ[n]) ++n;
    return n;
  }

  support::ChildProcess process_;
  bool running_ = false;
};

class PrivacyShotX11Test : public ::testing::Test {
 protected:
  // The front window, and a window of another application above it over part of it.
  void open_windows(int x, int y) {
    front_ = desktop_.create({.app_class = "Editor",
                              .net_wm_name = "notes.txt",
                              .pid = static_cast<unsigned long>(::getpid()),
                              .x = x,
                              .y = y,
                              .width = 320,
                              .height = 200,
                              .background = kFrontColour});
    cover_ = desktop_.create({.app_class = "Chat",
                              .net_wm_name = "Ana: are you there?",
                              .pid = 1,
                              .x = x + 60,
                              .y = y + 50,
                              .width = 120,
                              .height = 100,
                              .background = kCoverColour});
    desktop_.set_active(front_);
    desktop_.set_stacking({front_, cover_});
  }

  std::size_t capture() {
    auto taken = trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *probes_);
    EXPECT_TRUE(taken) << taken.error();
    return taken ? *taken : 0;
  }

  // The one shot saved, every pixel of it.
  support::Decoded only_shot() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(world_.capture().screenshots_dir))
      files.push_back(entry.path());
    if (files.size() != 1u) ADD_FAILURE() << files.size() << " shots saved";
    return files.empty() ? support::Decoded{} : support::decode(support::read_all(files.back()));
  }

  // Once the server draws the front window, one shot is kept: that window whole and nothing else.
  void expect_the_front_window_whole() {
    ASSERT_TRUE(support::eventually([&] {
      auto image = probes_->capture_window(front_);
      return image && image->width == 320 && image->pixels.size() > 4 && image->pixels[0] == 0xCC;
    }));
    ASSERT_EQ(capture(), 1u);
    const auto shot = only_shot();
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    EXPECT_EQ(foreign_pixels(shot), 0u);
  }

  // How many pixels are not the front window's colour (WebP moves colours a little).
  static std::size_t foreign_pixels(const support::Decoded& shot) {
    std::size_t foreign = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
      if (std::abs(shot.rgba[i] - 0xCC) > 16 || std::abs(shot.rgba[i + 1] - 0x22) > 16 ||
          std::abs(shot.rgba[i + 2] - 0x11) > 16)
        ++foreign;
    }
    return foreign;
  }

  support::TestDesktop desktop_;
  Window front_ = None;
  Window cover_ = None;
  support::CaptureWorld world_;
  std::shared_ptr<platform::Probes> probes_ = platform::make_probes();
};

// A compositing manager keeps each window's whole picture: the part under the chat window and the
// part beyond the screen's right edge are the front window's own.
TEST_F(PrivacyShotX11Test, WithACompositingManagerTheShotIsTheFrontWindowWhole) {
  CompositingManager compositor(desktop_);
  ASSERT_TRUE(compositor.running());
  EXPECT_EQ(probes_->window_shot_kind(), platform::WindowShotKind::own_picture);
  open_windows(1000, 30);  // 40 of the 320 columns lie beyond the 1280-wide screen
  expect_the_front_window_whole();
}

// A reparenting window manager puts the client in a frame of its own, with a border: the shot is
// cut from the frame's picture at the client's place, none of the frame's colour in it.
TEST_F(PrivacyShotX11Test, InAWindowManagersFrameTheShotIsTheClientAlone) {
  CompositingManager compositor(desktop_);
  ASSERT_TRUE(compositor.running());
  Display* d = desktop_.display();
  const Window frame = XCreateSimpleWindow(d, desktop_.root(), 100, 80, 340, 240, 3, 0x2211CC, 0x2211CC);
  XMapWindow(d, frame);
  open_windows(100, 80);
  XReparentWindow(d, front_, frame, 10, 30);
  XRaiseWindow(d, cover_);
  XSync(d, False);
  expect_the_front_window_whole();
}

// Without one the server holds only what the screen shows: a window covered by another program's
// window, or by its pop-up (an override-redirect menu, tooltip or notification, which no window
// manager lists), is not taken, and the log says why once, not at every shot; once nothing lies over
// it the shot is taken.
TEST_F(PrivacyShotX11Test, WithoutOneACoveredWindowIsSkippedAndAClearOneTaken) {
  EXPECT_EQ(probes_->window_shot_kind(), platform::WindowShotKind::checked_crop);
  for (const bool pop_up : {false, true}) {
    SCOPED_TRACE(pop_up ? "an override-redirect pop-up" : "a window");
    open_windows(40, 30);
    if (pop_up) {
      XSetWindowAttributes attributes{.override_redirect = True};
      XChangeWindowAttributes(desktop_.display(), cover_, CWOverrideRedirect, &attributes);
      desktop_.set_stacking({front_});  // the window manager lists no pop-up
      XRaiseWindow(desktop_.display(), cover_);
      XSync(desktop_.display(), False);
    }
    ::testing::internal::CaptureStderr();
    const std::size_t covered = capture() + capture();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(covered, 0u);
    EXPECT_FALSE(fs::exists(world_.capture().screenshots_dir));
    const std::string line = "privacy mode took no window shot: another window lies over the window";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "said at every shot:\n" << log;

    XMoveWindow(desktop_.display(), cover_, 800, 500);  // still mapped, beside the front window
    XSync(desktop_.display(), False);
    expect_the_front_window_whole();
    fs::remove_all(world_.capture().screenshots_dir);
    XDestroyWindow(desktop_.display(), front_);
    XDestroyWindow(desktop_.display(), cover_);
  }
}

// A program that draws its window some time after the server tells it of a new size or an
// exposure, as real programs do: the window has no background of its own, so until then the area
// it grew by holds what lay beneath it, in its own picture as on the screen.
class LateDrawer {
 public:
  LateDrawer(Window window, unsigned long colour, std::chrono::milliseconds delay)
      : display_(XOpenDisplay(nullptr), XCloseDisplay), window_(window) {
    XSelectInput(display_.get(), window, StructureNotifyMask | ExposureMask);
    XSync(display_.get(), False);
    thread_ = std::jthread([this, colour, delay](std::stop_token stop) { run(stop, colour, delay); });
  }

 private:
  void run(std::stop_token stop, unsigned long colour, std::chrono::milliseconds delay) {
    Display* d = display_.get();
    GC gc = XCreateGC(d, window_, 0, nullptr);
    XSetForeground(d, gc, colour);
    std::optional<std::chrono::steady_clock::time_point> due;
    while (!stop.stop_requested()) {
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == ConfigureNotify || event.type == Expose || event.type == MapNotify)
          due = std::chrono::steady_clock::now() + delay;
      }
      if (due && std::chrono::steady_clock::now() >= *due) {
        XFillRectangle(d, window_, gc, 0, 0, 4000, 4000);
        XFlush(d);
        due.reset();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a program's own pace
    }
    XFreeGC(d, gc);
  }

  std::unique_ptr<Display, int (*)(Display*)> display_;
  Window window_;
  std::jthread thread_;
};

// The share of a shot's pixels that are the window beneath's blue.
double blue_share(const platform::RgbaImage& image) {
  std::size_t blue = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
    blue += image.pixels[i + 2] > 160 && image.pixels[i] < 100 && image.pixels[i + 1] < 100;
  const std::size_t all = image.pixels.size() / 4;
  return all ? static_cast<double>(blue) / static_cast<double>(all) : 1.0;
}

// A red window that draws itself 40 ms late is maximised over a blue one and shot 0, 20 and 50 ms
// after, 20 times each, with a compositing manager and without: no kept shot holds more than 2 % of
// blue (before the window has drawn its new area, its picture is two thirds blue), and shots are
// still kept.
TEST_F(PrivacyShotX11Test, AWindowJustMaximisedIsShotOnlyOnceItHasDrawnItsNewSize) {
  Display* d = desktop_.display();
  for (const bool composited : {false, true}) {
    SCOPED_TRACE(composited ? "with a compositing manager" : "without one");
    std::optional<CompositingManager> compositor;
    if (composited) ASSERT_TRUE(compositor.emplace(desktop_).running());
    const Window blue = desktop_.create(
        {.app_class = "Chat", .x = 0, .y = 0, .width = 1280, .height = 720, .background = 0x1122CC});
    const Window red = desktop_.create(
        {.app_class = "Editor", .x = 200, .y = 150, .width = 320, .height = 200, .mapped = false});
    XSetWindowBackgroundPixmap(d, red, None);
    LateDrawer drawer(red, 0xCC2211, std::chrono::milliseconds(40));
    XMapWindow(d, red);
    desktop_.set_active(red);
    desktop_.set_stacking({blue, red});
    ASSERT_TRUE(support::eventually([&] {
      auto shot = probes_->capture_window(red);
      return shot && blue_share(*shot) == 0;
    }));
    int kept = 0;
    double worst = 0;
    for (const int delay : {0, 20, 50}) {
      for (int round = 0; round < 20; ++round) {
        XMoveResizeWindow(d, red, 0, 0, 1280, 720);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (auto shot = probes_->capture_window(red)) {
          ++kept;
          worst = std::max(worst, blue_share(*shot));
        }
        XMoveResizeWindow(d, red, 200, 150, 320, 200);
        XSync(d, False);
      }
    }
    EXPECT_LE(worst, 0.02) << kept << " of 60 kept";
    EXPECT_GE(kept, 45) << "shots stopped being kept";
    XDestroyWindow(d, red);
    XDestroyWindow(d, blue);
    XSync(d, False);
  }
}

// Without a compositing manager the screen is all there is: where a window moves off the front
// window, the part it uncovers shows it until the front window's program draws there again. A shot
// 0 or 20 ms after holds at most 2 % of the blue window, and shots are still kept.
TEST_F(PrivacyShotX11Test, WithoutOneAPartJustUncoveredIsShotOnlyOnceRedrawn) {
  Display* d = desktop_.display();
  const Window red = desktop_.create(
      {.app_class = "Editor", .x = 100, .y = 100, .width = 400, .height = 300, .mapped = false});
  XSetWindowBackgroundPixmap(d, red, None);
  LateDrawer drawer(red, 0xCC2211, std::chrono::milliseconds(40));
  XMapWindow(d, red);
  const Window blue = desktop_.create(
      {.app_class = "Chat", .x = 150, .y = 150, .width = 200, .height = 150, .background = 0x1122CC});
  desktop_.set_active(red);
  desktop_.set_stacking({red, blue});
  int kept = 0;
  double worst = 0;
  for (const int delay : {0, 20}) {
    for (int round = 0; round < 10; ++round) {
      XMoveWindow(d, blue, 150, 150);
      XSync(d, False);
      EXPECT_FALSE(probes_->capture_window(red)) << "a shot under the blue window";
      XMoveWindow(d, blue, 700, 150);  // beside the red window, still mapped
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      if (auto shot = probes_->capture_window(red)) {
        ++kept;
        worst = std::max(worst, blue_share(*shot));
      }
    }
  }
  EXPECT_LE(worst, 0.02) << kept << " of 20 kept";
  EXPECT_GE(kept, 15) << "shots stopped being kept";
}

}  // namespace
