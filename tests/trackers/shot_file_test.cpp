#include "trackers/shot_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace {

TEST(ShotFile, DurableWriteLeavesOnlyTheFinishedFile) {
  support::TempDir dir;
  const auto target = dir.path() / "1_window_x.webp";
  ASSERT_FALSE(trackers::write_file_durably(target, "RIFF....WEBPVP8 data"));
  std::vector<std::filesystem::path> entries(std::filesystem::directory_iterator(dir.path()), {});
  EXPECT_EQ(entries, (std::vector<std::filesystem::path>{target}));

  auto failed = trackers::write_file_durably(dir.path() / "missing" / "x.webp", "x");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, "NotFound");
}

TEST(ShotFile, ErrorKindNames) {
  EXPECT_EQ(trackers::error_kind_name(EACCES), "PermissionDenied");
  EXPECT_EQ(trackers::error_kind_name(ENOSPC), "StorageFull");
  EXPECT_EQ(trackers::error_kind_name(EXDEV), "Other");
}

TEST(ShotFile, VerificationRemovesAFileThatIsNotWebp) {
  support::TempDir dir;
  const auto target = dir.path() / "shot.webp";
  std::vector<std::string> messages;
  auto report = [&](std::string_view, const obs::Extras& extras, std::string_view message) {
    messages.push_back(std::string(message) + " " + extras.back().second);
  };
  const std::string png = "\x89PNG\r\n\x1a\n0123456789";
  EXPECT_FALSE(trackers::write_shot(target, {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()},
                                    trackers::write_file_durably, report));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(messages, (std::vector<std::string>{"screenshot did not survive the write false"}));
}

}  // namespace
