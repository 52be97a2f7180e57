#include "util/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/temp_dir.h"

TEST(AtomicFile, ReplacesWholeAndForcesModeOnLeftoverTemp) {
  support::TempDir dir;
  auto target = dir.path() / "session.json";
  auto temp = dir.path() / "session.tmp";
  ASSERT_TRUE(util::write_file_atomic(target, "old"));
  // A temp file left behind wider by an earlier run must not keep its mode.
  ASSERT_TRUE(util::write_file_atomic(temp, "leftover", {.mode = 0644}));
  ::chmod(temp.c_str(), 0666);

  auto status =
      util::write_file_atomic(target, "new", {.temp_path = temp, .mode = 0600, .flush_directory = true});
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*util::read_file(target), "new");
  EXPECT_FALSE(std::filesystem::exists(temp));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailureLeavesTargetUntouched) {
  support::TempDir dir;
  auto target = dir.path() / "settings.json";
  ASSERT_TRUE(util::write_file_atomic(target, "kept"));
  auto status = util::write_file_atomic(target, "lost", {.temp_path = dir.path() / "missing" / "x.tmp"});
  EXPECT_FALSE(status);
  EXPECT_NE(status.error().find("create"), std::string::npos);
  EXPECT_EQ(*util::read_file(target), "kept");
}

TEST(AtomicFile, ReadReportsMissingFile) {
  support::TempDir dir;
  int error_number = 0;
  auto read = util::read_file(dir.path() / "absent", &error_number);
  EXPECT_FALSE(read);
  EXPECT_EQ(error_number, ENOENT);
}

TEST(AtomicFile, RefusesAPathHoldingNul) {
  support::TempDir dir;
  const auto victim = dir.path() / "victim";
  ASSERT_TRUE(util::write_file_atomic(victim, "kept"));
  const std::string cut = victim.string() + std::string("\0/export.csv", 12);
  for (const auto& [target, temp] : {std::pair{std::filesystem::path(cut), std::filesystem::path()},
                                     std::pair{dir.path() / "a", std::filesystem::path(cut)}}) {
    const auto status = util::write_file_atomic(target, "overwritten", {.temp_path = temp});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "invalid path: it holds a NUL byte");
  }
  EXPECT_EQ(*util::read_file(victim), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
}
