// Privacy mode's window shot on a real X server holds the front window's pixels alone. With a
// compositing manager it is the window's own picture, whole, though another window lies over it;
// without one, a crop of the screen, refused (and said once) while another window lies over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

// Without one the server holds only what the screen shows: a covered window is not taken, and the
// log says why once, not at every shot; once nothing lies over it the shot is taken.
TEST_F(PrivacyShotX11Test, WithoutOneACoveredWindowIsSkippedAndAClearOneTaken) {
  EXPECT_EQ(probes_->window_shot_kind(), platform::WindowShotKind::checked_crop);
  open_windows(40, 30);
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
}

}  // namespace
