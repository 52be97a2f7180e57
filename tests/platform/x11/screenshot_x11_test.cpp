// A screenshot through the whole path on a real X server: the desktop's probes find the front
// window, the image is fitted into WebP, saved in the capture's "screenshots" folder and listed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "platform/make_probes.h"
#include "support/capture_world.h"
#include "support/saved_shot.h"
#include "trackers/capture_now.h"
#include "trackers/webp_ladder.h"

// Xlib defines Status as a macro: X headers come after ours.
#include "test_desktop.h"

namespace {

namespace fs = std::filesystem;

using support::decode;
using support::Decoded;
using support::read_all;

class ScreenshotX11Test : public ::testing::Test {
 protected:
  ScreenshotX11Test() {
    window_ = desktop_.create({.app_class = "Editor",
                               .net_wm_name = "notes.txt",
                               .pid = static_cast<unsigned long>(::getpid()),
                               .x = 40,
                               .y = 30,
                               .width = 320,
                               .height = 200,
                               .background = 0xCC2211});
    desktop_.set_active(window_);
    desktop_.set_stacking({window_});
  }

  std::vector<fs::path> shots() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(world_.capture().screenshots_dir))
      files.push_back(entry.path());
    return files;
  }

  support::TestDesktop desktop_;
  Window window_ = None;
  support::CaptureWorld world_;
  std::shared_ptr<platform::Probes> probes_ = platform::make_probes();
};

TEST_F(ScreenshotX11Test, FrontWindowIsSavedAsASmallOpaqueWebpWithItsRow) {
  const auto now = world_.clock.now_unix();
  // The server draws the window's background asynchronously.
  ASSERT_TRUE(support::eventually([&] {
    auto image = probes_->capture_window(window_);
    return image && image->pixels.size() > 4 && image->pixels[0] == 0xCC;
  }));

  auto taken = trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *probes_);
  ASSERT_TRUE(taken) << taken.error();
  ASSERT_EQ(*taken, 1u);

  auto files = shots();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex(std::to_string(now) + "_window_[0-9a-f-]{36}\\.webp")))
      << files[0];
  const std::string bytes = read_all(files[0]);
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_LE(bytes.size(), trackers::WEBP_CAP_BYTES);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 6), "WEBPVP");

  const Decoded image = decode(bytes);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  const std::size_t centre = (std::size_t(100) * 320 + 160) * 4;
  EXPECT_NEAR(image.rgba[centre], 0xCC, 12);
  EXPECT_NEAR(image.rgba[centre + 1], 0x22, 12);
  EXPECT_NEAR(image.rgba[centre + 2], 0x11, 12);
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255) << "pixel " << i / 4;

  auto rows = *world_.capture().db->screenshots_between(0, INT64_MAX);
  EXPECT_EQ(rows, (std::vector<storage::Screenshot>{{now, files[0].string(), std::nullopt, 320, 200}}));
}

TEST_F(ScreenshotX11Test, AllMonitorsModeNamesTheScreenDisplay0) {
  world_.control->all_monitors = true;
  auto taken = trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *probes_);
  ASSERT_TRUE(taken) << taken.error();
  ASSERT_EQ(*taken, 1u);
  auto files = shots();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].filename().string().find("_display0_"), std::string::npos);
  const std::string bytes = read_all(files[0]);
  EXPECT_LE(bytes.size(), trackers::WEBP_CAP_BYTES);
  const Decoded image = decode(bytes);
  EXPECT_EQ(image.width, 1280);  // the Xvfb screen, within the first ladder step
  EXPECT_EQ(image.height, 800);
  auto rows = *world_.capture().db->screenshots_between(0, INT64_MAX);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].display_id, 0);
}

TEST_F(ScreenshotX11Test, PrivacyAppWindowIsNotTaken) {
  desktop_.set_bytes(window_, "WM_CLASS", XA_STRING, std::string("instance\0KeePassXC\0", 19));
  auto taken = trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *probes_);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(*taken, 0u);
  EXPECT_FALSE(fs::exists(world_.capture().screenshots_dir));
}

}  // namespace
