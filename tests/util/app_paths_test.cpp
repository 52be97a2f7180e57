#include "util/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}
}  // namespace

TEST(AppPaths, DataDirFollowsXdgDataHome) {
  support::ScopedEnv home("HOME", "/home/someone");
  {
    support::ScopedEnv data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(util::app_data_dir(), "/data/com.halvoric.vemtotracking");
  }
  for (std::optional<std::string> unusable : {std::optional<std::string>(), std::optional<std::string>(""),
                                              std::optional<std::string>("relative")}) {
    support::ScopedEnv data("XDG_DATA_HOME", unusable);
    EXPECT_EQ(util::app_data_dir(), "/home/someone/.local/share/com.halvoric.vemtotracking");
  }
}

TEST(AppPaths, CreatesPrivateDirAndNarrowsAnExistingOne) {
  support::TempDir temp;
  support::ScopedEnv data("XDG_DATA_HOME", (temp.path() / "share").string());
  auto created = util::ensure_app_data_dir();
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(*created, temp.path() / "share" / "com.halvoric.vemtotracking");
  EXPECT_EQ(mode_of(*created), 0700u);

  ASSERT_EQ(::chmod(created->c_str(), 0755), 0);
  ASSERT_TRUE(util::ensure_app_data_dir());
  EXPECT_EQ(mode_of(*created), 0700u);
}

TEST(AppPaths, FileInTheWayIsAnError) {
  support::TempDir temp;
  auto blocked = temp.path() / "blocked";
  { std::ofstream(blocked) << "x"; }
  auto status = util::ensure_private_dir(blocked);
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("not a directory"), std::string::npos);
}
