#include "settings/launch_at_login.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace fs = std::filesystem;

TEST(LaunchAtLogin, FollowsTheChoice) {
  support::TempDir dir;
  platform::Autostart autostart(dir.path() / "autostart" / "app.desktop", "/usr/bin/orvalune");
  settings::apply_autostart(autostart, true);
  EXPECT_TRUE(fs::exists(autostart.entry_path()));
  settings::apply_autostart(autostart, false);
  EXPECT_FALSE(fs::exists(autostart.entry_path()));
}

TEST(LaunchAtLogin, FailuresAreLoggedNotThrown) {
  support::TempDir dir;
  // A file where the autostart folder should be, and a non-empty folder where the entry should be.
  ASSERT_TRUE(util::write_file_atomic(dir.path() / "file", "x"));
  platform::Autostart blocked_folder(dir.path() / "file" / "app.desktop", "/usr/bin/orvalune");
  fs::create_directories(dir.path() / "entry" / "inside");
  platform::Autostart blocked_entry(dir.path() / "entry", "/usr/bin/orvalune");

  testing::internal::CaptureStderr();
  settings::apply_autostart(blocked_folder, true);
  settings::apply_autostart(blocked_entry, false);
  auto log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[autostart] enable failed: "), std::string::npos) << log;
  EXPECT_NE(log.find("[autostart] disable failed: "), std::string::npos) << log;
}
