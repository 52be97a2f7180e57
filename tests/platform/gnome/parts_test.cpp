// The GNOME backend's pieces that need no shell: the extension's files, the portal's answer file,
// the extension's window description and where its frame lies in the portal's picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>

#include "platform/gnome/extension_files.h"
#include "platform/gnome/focus_tracker.h"
#include "platform/gnome/frame_mapping.h"
#include "platform/gnome/portal_screenshot.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace platform::gnome {
namespace {

namespace fs = std::filesystem;

std::string file_text(const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& name) {
  for (const auto& [file, text] : files)
    if (file == name) return text;
  return {};
}

TEST(ExtensionFiles, TakeTheFormOfTheRunningShell) {
  const auto legacy = extension_files(43);
  const auto esm = extension_files(47);
  EXPECT_NE(file_text(legacy, "extension.js").find("function init()"), std::string::npos);
  EXPECT_EQ(file_text(legacy, "extension.js").find("export default"), std::string::npos);
  EXPECT_NE(file_text(esm, "extension.js").find("export default class"), std::string::npos);
  EXPECT_EQ(file_text(esm, "extension.js").find("imports.gi"), std::string::npos);
  EXPECT_NE(file_text(legacy, "extension.js").find("imports.ui.panelMenu"), std::string::npos);
  EXPECT_NE(file_text(esm, "extension.js").find("resource:///org/gnome/shell/ui/panelMenu.js"),
            std::string::npos);
  for (const auto* files : {&legacy, &esm}) {
    const auto js = file_text(*files, "extension.js");
    EXPECT_NE(js.find("class FocusReporter"), std::string::npos);
    EXPECT_NE(js.find("class TopBarIcon"), std::string::npos);
    EXPECT_EQ(js.find("@REPORTER@"), std::string::npos);
    EXPECT_NE(js.find("only the tracker may ask"), std::string::npos) << "the sender is checked";
    // The top-bar icon's images, in the tray's colours.
    for (const auto& [name, colour] :
         {std::pair{"tracking.svg", "#31AF5E"}, {"idle.svg", "#E0A400"}, {"paused.svg", "#E1483E"}})
      EXPECT_NE(file_text(*files, name).find(colour), std::string::npos) << name;
  }
  const auto meta = nlohmann::json::parse(file_text(legacy, "metadata.json"));
  EXPECT_EQ(meta["uuid"], kExtensionUuid);
}

// A shell whose version the metadata does not list refuses the files (out of date): every major
// of the same module form is listed, so an upgrade within the form keeps the extension running.
TEST(ExtensionFiles, ListEveryShellOfTheSameModuleForm) {
  const auto versions = [](int major) {
    return nlohmann::json::parse(file_text(extension_files(major), "metadata.json"))["shell-version"];
  };
  EXPECT_EQ(versions(43), nlohmann::json::array({"43", "44"}));
  EXPECT_EQ(versions(44), versions(43));
  EXPECT_EQ(versions(45), nlohmann::json::array({"45", "46", "47", "48"}));
  EXPECT_EQ(versions(47), versions(45));
  EXPECT_EQ(versions(50).back(), "50") << "a newer shell than we know is listed too";
  EXPECT_EQ(versions(50).front(), "45");
}

TEST(ExtensionFiles, InstallWritesOnlyWhatChanged) {
  support::TempDir dir;
  const auto target = dir.path() / "extensions" / std::string(kExtensionUuid);
  ASSERT_TRUE(install_extension(target, 44));
  const auto written = fs::last_write_time(target / "extension.js");
  ASSERT_TRUE(install_extension(target, 44));
  EXPECT_EQ(fs::last_write_time(target / "extension.js"), written);
  ASSERT_TRUE(install_extension(target, 45));  // the shell was upgraded
  EXPECT_NE(util::read_file(target / "extension.js")->find("export default"), std::string::npos);

  fs::remove_all(target);
  std::ofstream(dir.path() / "extensions" / "blocker") << "x";
  EXPECT_FALSE(install_extension(dir.path() / "extensions" / "blocker" / "inner", 44));
}

TEST(ExtensionFiles, ReadsTheShellsMajorVersion) {
  EXPECT_EQ(shell_major_version("43.9"), 43);
  EXPECT_EQ(shell_major_version("46"), 46);
  EXPECT_EQ(shell_major_version("47.beta"), 47);
  for (const char* bad : {"", "x43", "43x", "-1"}) EXPECT_LE(shell_major_version(bad), 0) << bad;
}

TEST(PortalShot, ReadsOurPngAndRemovesIt) {
  support::TempDir dir;
  const auto shot = dir.path() / "Screenshot.png";
  // A 2 x 1 RGB picture: red, blue.
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 1);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const guchar red_blue[] = {255, 0, 0, 0, 0, 255};
  std::copy(std::begin(red_blue), std::end(red_blue), pixels);
  ASSERT_TRUE(gdk_pixbuf_save(picture, shot.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);
  auto image = read_and_remove_shot(("file://" + shot.string()).c_str());
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.end()),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_FALSE(fs::exists(shot));
}

TEST(PortalShot, NeverTouchesAFileThatIsNotItsScreenshot) {
  support::TempDir dir;
  const auto precious = dir.path() / "notes.txt";
  std::ofstream(precious) << "keep me";
  const auto link = dir.path() / "Screenshot.png";
  fs::create_symlink(precious, link);
  const auto broken = dir.path() / "broken.png";
  std::ofstream(broken) << "not a png";
  for (const std::string uri :
       {"file://" + precious.string(), "file://" + link.string(), std::string("https://example.com/x.png"),
        std::string("file:relative.png"), std::string("")}) {
    EXPECT_FALSE(read_and_remove_shot(uri.c_str())) << uri;
  }
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_TRUE(fs::is_symlink(link));
  // Ours but unreadable: an error, and the file is gone all the same.
  EXPECT_FALSE(read_and_remove_shot(("file://" + broken.string()).c_str()));
  EXPECT_FALSE(fs::exists(broken));
}

// Another user's file where the portal's answer points (a planted or raced path): never read,
// never removed, even by a tracker running as root.
TEST(PortalShot, NeverTouchesAnotherUsersFile) {
  if (getuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  support::TempDir dir;
  const auto theirs = dir.path() / "Screenshot.png";
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
  gdk_pixbuf_fill(picture, 0xff0000ff);
  ASSERT_TRUE(gdk_pixbuf_save(picture, theirs.c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(read_and_remove_shot(("file://" + theirs.string()).c_str()));
  EXPECT_TRUE(fs::exists(theirs));
}

FocusedWindow window_on_stage(int stage_width, int stage_height, std::vector<double> scales) {
  FocusedWindow window;
  window.x = 101;
  window.y = 51;
  window.width = 400;
  window.height = 300;
  window.stage_width = stage_width;
  window.stage_height = stage_height;
  window.scales = std::move(scales);
  return window;
}

// The frame is in stage (logical) pixels, the portal's picture in the monitors' pixels.
TEST(FrameInPicture, ScalesTheFrameOntoThePicture) {
  struct Case {
    const char* name;
    FocusedWindow window;
    int picture_width, picture_height;
    PictureRect expected;
  };
  const Case cases[] = {
      {"scale 1", window_on_stage(1280, 720, {1.0}), 1280, 720, {101, 51, 400, 300}},
      // Fractional scaling: the picture is 1.5 times the stage; edges round inwards (151.5 → 152,
      // 751.5 → 751), so no pixel beside the window is taken.
      {"scale 1.5, logical layout", window_on_stage(1280, 720, {1.5}), 1920, 1080, {152, 77, 599, 449}},
      {"scale 2, logical layout", window_on_stage(1280, 720, {2.0}), 2560, 1440, {202, 102, 800, 600}},
      // Integer scaling in the physical layout: stage and picture are both in pixels.
      {"scale 2, physical layout", window_on_stage(2560, 1440, {2.0}), 2560, 1440, {101, 51, 400, 300}},
      {"a size rounded by one pixel", window_on_stage(1707, 960, {1.5}), 2560, 1440, {152, 77, 599, 449}},
  };
  for (const auto& c : cases) {
    auto area = frame_in_picture(c.window, c.picture_width, c.picture_height);
    ASSERT_TRUE(area) << c.name << ": " << area.error();
    EXPECT_EQ(*area, c.expected) << c.name << ": " << area->x << "," << area->y << " " << area->width << "x"
                                 << area->height;
  }
  auto edge = window_on_stage(1280, 720, {1.5});
  edge.x = 1000;  // partly off the right edge: cut at the picture's
  auto cut = frame_in_picture(edge, 1920, 1080);
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->x + cut->width, 1920);
}

TEST(FrameInPicture, TakesNoShotWhereTheSizesDoNotAgree) {
  struct Case {
    const char* name;
    FocusedWindow window;
    int picture_width, picture_height;
  };
  const Case cases[] = {
      {"no scale explains it", window_on_stage(1280, 720, {1.25}), 1920, 1080},
      {"the sides disagree", window_on_stage(1280, 720, {1.5}), 1920, 720},
      {"an extension too old to tell the stage", window_on_stage(0, 0, {}), 1920, 1080},
      {"off the picture",
       [] {
         auto w = window_on_stage(1280, 720, {1.0});
         w.x = 2000;
         return w;
       }(),
       1280, 720},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(frame_in_picture(c.window, c.picture_width, c.picture_height)) << c.name;
}

TEST(FocusedWindowDescription, NeedsAnApplicationAndKeepsTheRest) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "app_id", g_variant_new_string("org.gnome.Nautilus"));
  g_variant_builder_add(&builder, "{sv}", "title", g_variant_new_string("Home"));
  g_variant_builder_add(&builder, "{sv}", "pid", g_variant_new_uint32(4242));
  g_variant_builder_add(&builder, "{sv}", "width", g_variant_new_int32(800));
  g_variant_builder_add(&builder, "{sv}", "x", g_variant_new_string("not a number"));
  g_variant_builder_add(&builder, "{sv}", "stage_width", g_variant_new_int32(1280));
  const double scales[] = {1.0, 1.5};
  g_variant_builder_add(&builder, "{sv}", "scales",
                        g_variant_new_fixed_array(G_VARIANT_TYPE_DOUBLE, scales, 2, sizeof(double)));
  GVariant* window = g_variant_ref_sink(g_variant_builder_end(&builder));
  const auto parsed = parse_focused_window(window);
  g_variant_unref(window);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->front.app_name, "org.gnome.Nautilus");
  EXPECT_EQ(parsed->front.title, "Home");
  EXPECT_EQ(parsed->front.pid, 4242u);
  EXPECT_EQ(parsed->width, 800);
  EXPECT_EQ(parsed->x, 0) << "a wrongly typed member counts as absent";
  EXPECT_EQ(parsed->stage_width, 1280);
  EXPECT_EQ(parsed->scales, (std::vector<double>{1.0, 1.5}));

  GVariant* empty = g_variant_ref_sink(g_variant_new("a{sv}", nullptr));
  EXPECT_FALSE(parse_focused_window(empty)) << "no focused window";
  g_variant_unref(empty);
  GVariant* wrong = g_variant_ref_sink(g_variant_new_string("x"));
  EXPECT_FALSE(parse_focused_window(wrong));
  g_variant_unref(wrong);
  EXPECT_FALSE(parse_focused_window(nullptr));
}

}  // namespace
}  // namespace platform::gnome
