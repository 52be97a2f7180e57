#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "settings/privacy_apps.h"
#include "support/capture_world.h"
#include "support/sqlite_probe.h"
#include "trackers/capture_now.h"
#include "trackers/privacy_rule.h"
#include "trackers/screenshot_capture.h"
#include "trackers/screenshot_window.h"

namespace {

namespace fs = std::filesystem;
using platform::FakeDisplay;
using platform::FakeWindow;
using platform::FrontWindow;
using platform::WindowInfo;

struct Report {
  std::string source;
  obs::Extras extras;
  std::string message;

  std::string extra(const std::string& key) const {
    for (const auto& [k, v] : extras)
      if (k == key) return v;
    return "<none>";
  }
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Gradients and stripes: real work for the encoder, yet small enough for the size cap.
platform::RgbaImage busy_image(int width, int height) {
  platform::RgbaImage image{width, height, width * 4,
                            std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (std::size_t(y) * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = (y / 8) % 2 ? 200 : 40;
      p[3] = 255;
    }
  }
  return image;
}

class ScreenshotCaptureTest : public ::testing::Test {
 protected:
  ScreenshotCaptureTest() {
    tools_.report = [this](std::string_view source, const obs::Extras& extras, std::string_view message) {
      reports_.push_back({std::string(source), extras, std::string(message)});
    };
    world_.probes->set_front_window(FrontWindow{"Editor", "notes.txt", 42});
    world_.probes->set_windows({window(1, 42, "notes.txt", false, 5, busy_image(800, 600))});
  }

  static FakeWindow window(std::uint64_t id, std::optional<std::uint64_t> pid,
                           std::optional<std::string> title, std::optional<bool> minimised,
                           std::optional<std::int64_t> z,
                           platform::RgbaImage image = platform::solid_image(64, 48)) {
    return {WindowInfo{
                .id = id, .app_name = "Editor", .title = title, .pid = pid, .minimised = minimised, .z = z},
            std::move(image)};
  }

  std::size_t capture() {
    auto taken =
        trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *world_.probes, tools_);
    EXPECT_TRUE(taken) << taken.error();
    return taken ? *taken : 0;
  }
  fs::path shots_dir() { return world_.capture().screenshots_dir; }
  std::vector<fs::path> files() {
    std::vector<fs::path> out;
    if (fs::exists(shots_dir()))
      for (const auto& entry : fs::directory_iterator(shots_dir())) out.push_back(entry.path());
    return out;
  }
  std::vector<storage::Screenshot> rows() { return *world_.capture().db->screenshots_between(0, INT64_MAX); }

  support::CaptureWorld world_;
  trackers::ShotTools tools_;
  std::vector<Report> reports_;
};

TEST_F(ScreenshotCaptureTest, WindowShotBecomesOneVerifiedFileAndItsRow) {
  const auto now = world_.clock.now_unix();
  ASSERT_EQ(capture(), 1u);

  ASSERT_EQ(files().size(), 1u);  // nothing temporary left beside it
  const fs::path file = files()[0];
  EXPECT_TRUE(std::regex_match(
      file.filename().string(),
      std::regex(std::to_string(now) +
                 "_window_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.webp")))
      << file;
  const std::string bytes = read_all(file);
  EXPECT_LE(bytes.size(), trackers::WEBP_CAP_BYTES);
  EXPECT_TRUE(trackers::is_valid_webp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  EXPECT_EQ(rows(), (std::vector<storage::Screenshot>{{now, file.string(), std::nullopt, 800, 600}}));
  EXPECT_EQ(world_.probes->captured_windows(), (std::vector<std::uint64_t>{1}));
}

TEST_F(ScreenshotCaptureTest, PrivacyAppsAreNeverCapturedInWindowMode) {
  world_.probes->set_front_window(FrontWindow{"Signal Beta", "chat", 42});
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(world_.probes->captured_windows().empty());
  EXPECT_TRUE(files().empty());
}

// Where the desktop gives no window shot (it does not tell where the window is, or the backend does
// not say how it takes one), privacy mode takes nothing, not even the window asked for.
TEST_F(ScreenshotCaptureTest, NoWindowShotWhereTheDesktopGivesNone) {
  world_.probes->set_window_shot_kind(platform::WindowShotKind::none);
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(world_.probes->captured_windows().empty());
  EXPECT_TRUE(files().empty());
}

// The front changed between the rule and the window list: the window picked, of the same program
// but named for a privacy app, is judged too.
TEST_F(ScreenshotCaptureTest, TheWindowPickedIsJudgedByThePrivacyRuleToo) {
  auto chat = window(2, 42, "notes.txt", false, 9);
  chat.info.app_name = "Signal";
  world_.probes->set_windows({chat});
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(world_.probes->captured_windows().empty());
}

TEST_F(ScreenshotCaptureTest, EveryMonitorIsTakenAndAFailedOneSkipped) {
  world_.control->all_monitors = true;
  world_.probes->set_front_window(FrontWindow{"Signal", "chat", 42});  // not consulted in this mode
  world_.probes->set_displays(
      {FakeDisplay{{.name = "A", .width = 1920, .height = 1080}, busy_image(1920, 1080)},
       FakeDisplay{{.name = "B", .width = 800, .height = 600}, util::err("BadMatch")},
       FakeDisplay{{.name = "C", .width = 640, .height = 480}, platform::solid_image(640, 480)}});
  ASSERT_EQ(capture(), 2u);

  std::vector<std::string> labels;
  for (const auto& file : files()) labels.push_back(file.filename().string().substr(11, 8));
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"display0", "display2"}));
  auto stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].display_id.value_or(-1) + stored[1].display_id.value_or(-1), 2);
  const auto failure = std::find_if(reports_.begin(), reports_.end(),
                                    [](const Report& r) { return r.message == "monitor capture failed"; });
  ASSERT_NE(failure, reports_.end());
  EXPECT_EQ(failure->source, "screenshot.capture");
  EXPECT_EQ(failure->extra("monitor_index"), "1");
  EXPECT_EQ(failure->extra("error"), "BadMatch");
}

TEST_F(ScreenshotCaptureTest, MonitorListFailureTakesNothing) {
  world_.control->all_monitors = true;
  world_.probes->fail_display_list("no randr");
  EXPECT_EQ(capture(), 0u);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].message, "could not enumerate monitors");
  EXPECT_EQ(reports_[0].extra("error"), "no randr");
}

TEST_F(ScreenshotCaptureTest, NothingIsTakenOutsideTheScope) {
  struct Case {
    const char* what;
    std::function<void(support::CaptureWorld&)> arrange;
  };
  const Case cases[] = {
      {"paused", [](auto& w) { w.control->paused = true; }},
      {"screenshots off", [](auto& w) { w.control->capture_screenshots = false; }},
      {"settings write under way", [](auto& w) { w.control->settings_seq = 1; }},
      {"no screen capture permission", [](auto& w) { w.probes->set_screen_capture_allowed(false); }},
      {"family without a fresh policy", [](auto& w) { w.sign_in(support::kWorldFamily); }},
      {"task-timer workspace, even with a timer",
       [](auto& w) {
         w.sign_in(support::kWorldTeam);
         w.confirm_policy();
         w.start_timer();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::CaptureWorld world;
    world.probes->set_front_window(FrontWindow{"Editor", "notes.txt", 42});
    world.probes->set_windows({window(1, 42, "notes.txt", false, 5)});
    c.arrange(world);
    auto taken = trackers::capture_now(*world.auth, *world.captures, *world.control, *world.probes, tools_);
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_EQ(*taken, 0u);
    EXPECT_TRUE(world.probes->captured_windows().empty());
  }
}

TEST_F(ScreenshotCaptureTest, FamilyWorkspaceWithAFreshPolicyIsCaptured) {
  world_.sign_in(support::kWorldFamily);
  world_.confirm_policy();
  EXPECT_EQ(capture(), 1u);
}

TEST_F(ScreenshotCaptureTest, CaptureNowWithoutACaptureFails) {
  world_.auth->set_personal(false);  // signed out, not personal: nothing to record for
  auto taken = trackers::capture_now(*world_.auth, *world_.captures, *world_.control, *world_.probes, tools_);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "no capture workspace is active");
}

TEST_F(ScreenshotCaptureTest, ShortWriteIsCaughtAndLeavesNoFileAndNoRow) {
  tools_.encode = [](const platform::RgbaImage&) {
    trackers::EncodedShot shot{std::vector<std::uint8_t>(2000, 0), 64, 48};
    std::memcpy(shot.bytes.data(), "RIFF\0\0\0\0WEBPVP8 ", 16);
    return std::optional(shot);
  };
  tools_.write = [](const fs::path& path, std::string_view bytes) {
    return trackers::write_file_durably(path, bytes.substr(0, 100));
  };
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(rows().empty());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].message, "screenshot did not survive the write");
  EXPECT_EQ(reports_[0].extra("bytes_on_disk"), "100");
  EXPECT_EQ(reports_[0].extra("expected_bytes"), "2000");
  EXPECT_EQ(reports_[0].extra("header_valid"), "true");
}

TEST_F(ScreenshotCaptureTest, FailedWriteOrUnusableFolderLeavesNothingBehind) {
  tools_.write = [](const fs::path&, std::string_view) {
    return std::optional(trackers::WriteError{"write: No space left on device", "StorageFull"});
  };
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(files().empty());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].message, "screenshot save failed");
  EXPECT_EQ(reports_[0].extra("kind"), "StorageFull");

  tools_.write = trackers::write_file_durably;
  fs::remove(shots_dir());
  std::ofstream(shots_dir()) << "a file where the folder belongs";
  EXPECT_EQ(capture(), 0u);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].message, "screenshot directory is unusable");
  EXPECT_TRUE(rows().empty());
}

TEST_F(ScreenshotCaptureTest, RowThatCannotBeInsertedTakesItsFileAway) {
  support::SqliteProbe probe(world_.capture().directory() / "data.db");
  probe.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON screenshot BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(files().empty());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].source, "screenshot.db");
  EXPECT_EQ(reports_[0].message, "screenshot saved but not recorded");
}

TEST_F(ScreenshotCaptureTest, IdentityChangeWhileEncodingDiscardsTheShot) {
  tools_.encode = [this](const platform::RgbaImage& image) {
    world_.auth->set_personal(false);  // two identity changes: personal again, a new epoch
    world_.auth->set_personal(true);
    return trackers::compress_to_webp(image);
  };
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(rows().empty());
}

TEST_F(ScreenshotCaptureTest, SettingsChangeWhileEncodingDiscardsTheShot) {
  tools_.encode = [this](const platform::RgbaImage& image) {
    world_.control->settings_seq += 2;  // a whole settings write happened meanwhile
    return trackers::compress_to_webp(image);
  };
  EXPECT_EQ(capture(), 0u);
  EXPECT_TRUE(files().empty());
}

TEST(PrivacyRule, MatchesWholeWordsIgnoringCase) {
  const std::vector<std::string> list = {"Signal", "1Password", "  mail ", "", "Ärzte"};
  const std::pair<const char*, bool> cases[] = {
      {"Signal", true},    {"Signal Beta", true}, {"signal", true},      {"Signaler", false},
      {"MySignal", false}, {"1Password 7", true}, {"Proton Mail", true}, {"Mailbird", false},
      {"ÄRZTE app", true}, {"ÄrzteX", false},     {"Editor", false},     {"Mail-Client", true},
      {"Émail", false},
  };
  for (const auto& [name, skipped] : cases) EXPECT_EQ(trackers::is_privacy_app(name, list), skipped) << name;
  EXPECT_FALSE(trackers::is_privacy_app("anything", {"", "   "}));
}

TEST(PrivacyRule, AVersionGluedToANameStillMatches) {
  const std::vector<std::string> list = settings::default_privacy_apps_flat();
  const std::pair<const char*, bool> cases[] = {
      {"KeePass2", true},  {"keepass2", true},         {"Thunderbird115", true},   {"Thunderbird 115", true},
      {"Zoom5.16", true},  {"1Password8", true},       {"KeePass2Go", false},      {"Signaler", false},
      {"Signal2x", false}, {"TelegramDesktop", false}, {"telegram-desktop", true}, {"Mail2", true},
  };
  for (const auto& [name, skipped] : cases) EXPECT_EQ(trackers::is_privacy_app(name, list), skipped) << name;
}

TEST(PrivacyRule, AnyNameOfTheWindowCounts) {
  const std::vector<std::string> list = {"Telegram", "KeePass", "unit_tests"};
  struct Case {
    const char* what;
    FrontWindow window;
    bool skipped;
  };
  const Case cases[] = {
      {"the entry's name", {.app_name = "Telegram Desktop", .other_names = {"x", "TelegramDesktop"}}, true},
      {"another name", {.app_name = "Vault", .other_names = {"keepass2"}}, true},
      {"the executable", {.app_name = "Runner", .pid = static_cast<std::uint64_t>(::getpid())}, true},
      {"none of them", {.app_name = "Editor", .other_names = {"editor", "Texteditor"}}, false},
      {"no pid, no executable", {.app_name = "Runner"}, false},
      // Its desktop entry, which may be "Telegram Desktop", not read yet.
      {"names not all known yet", {.app_name = "TelegramDesktop", .names_pending = true}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(trackers::is_privacy_window(c.window, list), c.skipped) << c.what;
  EXPECT_FALSE(trackers::is_privacy_window({.app_name = "TelegramDesktop", .names_pending = true}, {}))
      << "no list, nothing to keep out";
}

TEST(ShotWindow, PrefersTheFrontTitleThenTheTopmostAndSkipsMinimisedOnes) {
  auto info = [](std::uint64_t id, std::optional<std::uint64_t> pid, std::optional<std::string> title,
                 std::optional<bool> minimised, std::optional<std::int64_t> z) {
    return WindowInfo{.id = id, .title = title, .pid = pid, .minimised = minimised, .z = z};
  };
  const FrontWindow front{"Editor", "doc", 7};
  struct Case {
    const char* what;
    std::vector<WindowInfo> windows;
    std::optional<std::uint64_t> chosen;
  };
  const Case cases[] = {
      {"minimised one skipped", {info(1, 7, "doc", true, 9), info(2, 7, "other", false, 1)}, 2},
      {"title beats z", {info(1, 7, "doc", false, 1), info(2, 7, "other", false, 9)}, 1},
      {"higher z among equal titles", {info(1, 7, "x", false, 5), info(2, 7, "y", false, 3)}, 1},
      {"tie: the later one", {info(1, 7, "doc", false, 4), info(2, 7, "doc", false, 4)}, 2},
      {"unknown z is lowest", {info(1, 7, "x", false, std::nullopt), info(2, 7, "y", false, -5)}, 2},
      {"other pid, unknown pid or state",
       {info(1, 8, "doc", false, 1), info(2, std::nullopt, "doc", false, 1),
        info(3, 7, "doc", std::nullopt, 1)},
       std::nullopt},
  };
  for (const Case& c : cases) {
    auto chosen = trackers::pick_shot_window(front, c.windows);
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen) << c.what;
  }
}

}  // namespace
