#include "platform/profile_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

TEST(ProfileLock, LivesBesideTheDataDirAndExcludesASecondHolder) {
  support::TempDir dir;
  auto app_dir = dir.path() / "share" / "com.halvoric.vemtotracking";
  auto first = platform::acquire_profile_lock(app_dir);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first->has_value());

  auto lock_file = dir.path() / "share" / "com.halvoric.vemtotracking.profile.lock";
  EXPECT_EQ(platform::profile_lock_path(app_dir / ""), lock_file);
  struct stat info {};
  ASSERT_EQ(::stat(lock_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u & ~0022u);

  // Another open file of the same lock, even in this process, finds it busy.
  auto second = platform::acquire_profile_lock(app_dir);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->has_value());

  first->reset();
  auto third = platform::acquire_profile_lock(app_dir);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->has_value());
  EXPECT_TRUE(std::filesystem::exists(lock_file));
}

TEST(ProfileLock, UnopenableLockFileIsAnError) {
  support::TempDir dir;
  auto app_dir = dir.path() / "app";
  // A directory in the lock file's place cannot be opened for writing, even by root.
  std::filesystem::create_directories(dir.path() / "app.profile.lock");
  auto result = platform::acquire_profile_lock(app_dir);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "cannot open the Vemto profile lock: Is a directory");
  EXPECT_EQ(platform::acquire_profile_lock("/").error(), "invalid input");
}
