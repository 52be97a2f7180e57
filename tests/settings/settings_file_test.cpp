#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kRequiredOnly =
    R"({"theme":"Dark","idle_threshold_s":90,"screenshot_interval_s":120,"screenshot_retention_days":7,"domain_only":true})";

bool is_fresh_v4(const std::string& id) {
  static const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(id, v4);
}

std::string read(const fs::path& path) {
  auto text = util::read_file(path);
  EXPECT_TRUE(text) << text.error();
  return text ? *text : std::string();
}

std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Settings read back from the file as it now is.
settings::Settings on_disk(const fs::path& path) {
  auto parsed = settings::parse_settings(read(path));
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed ? *parsed : settings::Settings{};
}

class SettingsFile : public ::testing::Test {
 protected:
  support::TempDir dir;
  fs::path path = dir.path() / "settings.json";
};

}  // namespace

TEST_F(SettingsFile, MissingFileGivesDefaultsWithFreshIdAndWritesThem) {
  auto loaded = settings::load_with_device_id(path);
  EXPECT_TRUE(is_fresh_v4(loaded.device_id)) << loaded.device_id;
  auto expected = settings::Settings{};
  expected.device_id = loaded.device_id;
  EXPECT_EQ(loaded, expected);

  auto text = read(path);
  EXPECT_TRUE(text.starts_with("{\n  \"theme\": \"system\",\n  \"idle_threshold_s\": 60,")) << text;
  EXPECT_EQ(json::parse(text).size(), 22u);
  EXPECT_EQ(on_disk(path), loaded);
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"settings.json"});
}

TEST_F(SettingsFile, RequiredKeysOnlyAreKeptAndTheRestFilledIn) {
  ASSERT_TRUE(util::write_file_atomic(path, kRequiredOnly));
  auto loaded = settings::load_with_device_id(path);
  EXPECT_EQ(loaded.theme, "Dark");
  EXPECT_EQ(loaded.idle_threshold_s, 90u);
  EXPECT_TRUE(loaded.domain_only);
  EXPECT_TRUE(loaded.launch_on_login);
  EXPECT_EQ(loaded.screenshot_skip_apps.size(), 60u);
  EXPECT_TRUE(is_fresh_v4(loaded.device_id));
  EXPECT_EQ(json::parse(read(path)).size(), 22u);
  EXPECT_EQ(on_disk(path), loaded);
}

TEST_F(SettingsFile, DeviceIdIsReplacedOnlyWhenNotAUuid) {
  struct Case {
    const char* device_id;
    bool kept;
  };
  const Case cases[] = {
      {"", false},
      {"abc", false},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"{0f8fad5b-d9cb-469f-a165-70867728950e}", true},
      {"urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"0f8fad5bd9cb469fa16570867728950e", true},
  };
  for (const auto& c : cases) {
    auto value = json::parse(kRequiredOnly);
    value["device_id"] = c.device_id;
    value["unknown_key"] = 1;  // dropped by any rewrite, so it shows whether the file was rewritten
    auto original = value.dump();
    ASSERT_TRUE(util::write_file_atomic(path, original));

    auto loaded = settings::load_with_device_id(path);
    if (c.kept) {
      EXPECT_EQ(loaded.device_id, c.device_id);
      EXPECT_EQ(read(path), original) << c.device_id;
    } else {
      EXPECT_TRUE(is_fresh_v4(loaded.device_id)) << c.device_id;
      EXPECT_EQ(on_disk(path).device_id, loaded.device_id);
      EXPECT_FALSE(json::parse(read(path)).contains("unknown_key"));
    }
  }
}

TEST_F(SettingsFile, SaveRoundTripsAndLeavesNoTemporaryFile) {
  auto settings = settings::load_with_device_id(path);
  settings.consented = true;
  settings.screenshot_skip_apps = {"Slack"};
  settings.capture_consent_version = 1;
  ASSERT_TRUE(settings::save(path, settings));
  EXPECT_EQ(settings::load_with_device_id(path), settings);
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"settings.json"});
}

TEST_F(SettingsFile, FailedSaveKeepsOldFileAndRemovesTemporary) {
  // A directory where the file should be: the rename over it fails after the temporary is written.
  fs::create_directory(path);
  fs::path inside = path / "keep";
  ASSERT_TRUE(util::write_file_atomic(inside, "x"));
  auto status = settings::save(path, settings::Settings{});
  EXPECT_FALSE(status);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"settings.json"});

  auto missing_dir = settings::save(dir.path() / "absent" / "settings.json", settings::Settings{});
  EXPECT_FALSE(missing_dir);
  EXPECT_FALSE(missing_dir.error().empty());
}

TEST_F(SettingsFile, UnreadableFileIsNeverReplaced) {
  // A directory at the file's path cannot be read, even by root.
  fs::create_directory(path);
  testing::internal::CaptureStderr();
  auto loaded = settings::load_with_device_id(path);
  auto log = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(is_fresh_v4(loaded.device_id));  // held in memory only
  auto expected = settings::Settings{};
  expected.device_id = loaded.device_id;
  EXPECT_EQ(loaded, expected);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"settings.json"});
  EXPECT_NE(log.find("[startup] could not read settings"), std::string::npos) << log;
}

TEST_F(SettingsFile, UnparsableFileIsCopiedAsideBeforeDefaultsReplaceIt) {
  const std::string broken_files[] = {
      "{\"theme\": \"Dark\", \"consented\": tru",
      R"({"theme":"Dark","idle_threshold_s":90,"screenshot_interval_s":120,"screenshot_retention_days":7})",
      "\xff\xfe not text",
  };
  for (const auto& broken : broken_files) {
    ASSERT_TRUE(util::write_file_atomic(path, broken));
    testing::internal::CaptureStderr();
    auto loaded = settings::load_with_device_id(path);
    auto log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(read(settings::corrupt_copy_path(path)), broken);
    EXPECT_EQ(loaded.theme, "system");
    EXPECT_TRUE(is_fresh_v4(loaded.device_id));
    EXPECT_EQ(on_disk(path), loaded);
    EXPECT_NE(log.find("could not parse settings"), std::string::npos) << log;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<fs::path>{"settings.json", "settings.json.corrupt"}));
}

TEST_F(SettingsFile, UnparsableFileStaysWhenNoCopyCanBeKept) {
  const std::string broken = "{\"consented\": true,";
  ASSERT_TRUE(util::write_file_atomic(path, broken));
  fs::create_directory(settings::corrupt_copy_path(path));
  ASSERT_TRUE(util::write_file_atomic(settings::corrupt_copy_path(path) / "occupied", "x"));

  testing::internal::CaptureStderr();
  auto loaded = settings::load_with_device_id(path);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(is_fresh_v4(loaded.device_id));
  EXPECT_EQ(read(path), broken);
}

TEST_F(SettingsFile, FailedIdSaveIsLoggedAndIdKeptInMemory) {
  auto nowhere = dir.path() / "absent" / "settings.json";
  testing::internal::CaptureStderr();
  auto loaded = settings::load_with_device_id(nowhere);
  auto log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(is_fresh_v4(loaded.device_id));
  EXPECT_NE(log.find("[startup] could not save installation id: "), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(nowhere));
}
