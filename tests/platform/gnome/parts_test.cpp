// The GNOME backend's pieces that need no shell: the extension's files, the portal's answer file,
// the extension's window description and the window pictures it hands over.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <fstream>

#include "platform/gnome/extension_files.h"
#include "platform/gnome/focus_tracker.h"
#include "platform/gnome/portal_screenshot.h"
#include "platform/gnome/window_picture.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace platform::gnome {
namespace {

namespace fs = std::filesystem;

std::string file_text(const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& name) {
  for (const auto& [file, text] : files)
    if (file == name) return text;
  return {};
}

// A path as a person may have it: the extension must still read it as one string.
const fs::path kProgram = "/opt/Orv \"Tracker\" 's\\/bin/orvalune";

TEST(ExtensionFiles, TakeTheFormOfTheRunningShell) {
  const auto legacy = extension_files(43, kProgram);
  const auto esm = extension_files(47, kProgram);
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
    EXPECT_EQ(js.find("@PROGRAM@"), std::string::npos);
    EXPECT_NE(js.find(R"(const TRACKER_PROGRAM = "/opt/Orv \"Tracker\" 's\\/bin/orvalune";)"),
              std::string::npos)
        << "the caller's program is checked against ours";
    EXPECT_NE(js.find("only the tracker may ask"), std::string::npos) << "the sender is checked";
    // The top-bar icon's images, in the tray's colours.
    for (const auto& [name, colour] :
         {std::pair{"tracking.svg", "#31AF5E"}, {"idle.svg", "#E0A400"}, {"paused.svg", "#E1483E"}})
      EXPECT_NE(file_text(*files, name).find(colour), std::string::npos) << name;
  }
  const auto meta = nlohmann::json::parse(file_text(legacy, "metadata.json"));
  EXPECT_EQ(meta["uuid"], kExtensionUuid);
}

// Both module forms parse as JavaScript with every part and the program put in (the shell's own
// engine is not at hand here; Node's parser is the same language).
TEST(ExtensionFiles, AreJavaScriptThatParses) {
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  support::TempDir dir;
  for (const auto& [major, name] : {std::pair{43, "legacy.js"}, {47, "esm.mjs"}}) {
    const auto path = dir.path() / name;
    std::ofstream(path) << file_text(extension_files(major, kProgram), "extension.js");
    EXPECT_EQ(std::system(("node --check '" + path.string() + "'").c_str()), 0) << name;
  }
}

// A shell whose version the metadata does not list refuses the files (out of date): every major
// of the same module form is listed, so an upgrade within the form keeps the extension running.
TEST(ExtensionFiles, ListEveryShellOfTheSameModuleForm) {
  const auto versions = [](int major) {
    return nlohmann::json::parse(
        file_text(extension_files(major, kProgram), "metadata.json"))["shell-version"];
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
  ASSERT_TRUE(install_extension(target, 44, "/usr/bin/orvalune"));
  const auto written = fs::last_write_time(target / "extension.js");
  ASSERT_TRUE(install_extension(target, 44, "/usr/bin/orvalune"));
  EXPECT_EQ(fs::last_write_time(target / "extension.js"), written);
  ASSERT_TRUE(install_extension(target, 45, "/usr/bin/orvalune"));  // the shell was upgraded
  EXPECT_NE(util::read_file(target / "extension.js")->find("export default"), std::string::npos);
  ASSERT_TRUE(install_extension(target, 45, "/opt/orvalune/orvalune"));  // a start from another path
  EXPECT_NE(util::read_file(target / "extension.js")->find(R"("/opt/orvalune/orvalune")"), std::string::npos);

  fs::remove_all(target);
  std::ofstream(dir.path() / "extensions" / "blocker") << "x";
  EXPECT_FALSE(install_extension(dir.path() / "extensions" / "blocker" / "inner", 44, "/usr/bin/orvalune"));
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

// A memory file holding `bytes`, as the extension leaves it.
util::UniqueFd memory_file(const std::string& bytes) {
  util::UniqueFd file(memfd_create("picture", MFD_CLOEXEC));
  EXPECT_EQ(write(file.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return file;
}

std::string png_of(int width, int height) {
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(picture, 0x2080c0ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(picture, &buffer, &size, "png", nullptr, nullptr));
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(picture);
  return bytes;
}

TEST(WindowPictureFile, IsReadWhenWholeAndOfTheNamedSize) {
  const auto file = memory_file(png_of(30, 20));
  auto image = read_window_picture(file.get(), 30, 20);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 30);
  EXPECT_EQ(image->stride, 120);
  EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin(), image->pixels.begin() + 4),
            (std::vector<std::uint8_t>{0x20, 0x80, 0xc0, 0xff}));
}

TEST(WindowPictureFile, RefusesWhatIsNotTheNamedPicture) {
  const auto whole = png_of(30, 20);
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  };
  const Case cases[] = {
      {"empty", "", 30, 20},
      {"not a PNG", "GIF89a not a picture at all", 30, 20},
      {"cut short", whole.substr(0, whole.size() / 2), 30, 20},
      {"another size", whole, 30, 21},
      {"a size out of range", whole, 0, 20},
      {"a size larger than any screen", whole, 30, 1 << 20},
  };
  for (const auto& c : cases) {
    const auto file = memory_file(c.bytes);
    EXPECT_FALSE(read_window_picture(file.get(), c.width, c.height)) << c.name;
  }
}

TEST(FocusedWindowDescription, NeedsAnApplicationAndKeepsTheRest) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "app_id", g_variant_new_string("org.gnome.Nautilus"));
  g_variant_builder_add(&builder, "{sv}", "title", g_variant_new_string("Home"));
  g_variant_builder_add(&builder, "{sv}", "pid", g_variant_new_uint32(4242));
  g_variant_builder_add(&builder, "{sv}", "width", g_variant_new_int32(800));
  g_variant_builder_add(&builder, "{sv}", "x", g_variant_new_string("not a number"));
  g_variant_builder_add(&builder, "{sv}", "id", g_variant_new_uint64(0x100000007ULL));
  GVariant* window = g_variant_ref_sink(g_variant_builder_end(&builder));
  const auto parsed = parse_focused_window(window);
  g_variant_unref(window);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->front.app_name, "org.gnome.Nautilus");
  EXPECT_EQ(parsed->front.title, "Home");
  EXPECT_EQ(parsed->front.pid, 4242u);
  EXPECT_EQ(parsed->width, 800);
  EXPECT_EQ(parsed->x, 0) << "a wrongly typed member counts as absent";
  EXPECT_EQ(parsed->id, 0x100000007ULL);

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
