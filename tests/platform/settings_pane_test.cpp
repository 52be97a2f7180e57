#include "platform/settings_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/detached_launch.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using Commands = std::vector<std::vector<std::string>>;

TEST(SettingsCommands, PicksTheDesktopsProgramPaneFirst) {
  EXPECT_EQ(settings_commands("ubuntu:GNOME", SettingsPane::screen_capture),
            (Commands{{"gnome-control-center", "privacy"}, {"gnome-control-center"}}));
  EXPECT_EQ(settings_commands("GNOME", SettingsPane::browser_automation),
            (Commands{{"gnome-control-center", "applications"}, {"gnome-control-center"}}));
  EXPECT_EQ(settings_commands("KDE", SettingsPane::screen_capture),
            (Commands{{"systemsettings"}, {"systemsettings5"}}));
  EXPECT_TRUE(settings_commands("", SettingsPane::screen_capture).empty());
  EXPECT_TRUE(settings_commands("Hyprland", SettingsPane::screen_capture).empty());
}

class SettingsLaunch : public ::testing::Test {
 protected:
  // A stand-in settings program that writes its arguments to `marker`.
  void program(const std::string& name) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path) << "#!/bin/sh\necho \"$0 $*\" > '" << marker().string() << ".tmp'\nmv '"
                        << marker().string() << ".tmp' '" << marker().string() << "'\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  fs::path marker() const { return dir_.path() / "launched"; }
  std::string launched() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fs::exists(marker()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string line;
    std::getline(std::ifstream(marker()), line);
    return line;
  }

  support::TempDir dir_;
};

TEST_F(SettingsLaunch, StartsTheProgramWithThePaneAndDoesNotWait) {
  program("xfce4-settings-manager");
  program("gnome-control-center");
  const auto status = open_settings_pane(SettingsPane::screen_capture, "GNOME", dir_.path().string());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(launched(), (dir_.path() / "gnome-control-center").string() + " privacy");
}

TEST_F(SettingsLaunch, ReportsWhyNothingStarted) {
  EXPECT_EQ(open_settings_pane(SettingsPane::screen_capture, "Sway", dir_.path().string()).error(),
            "no settings application for this desktop");
  EXPECT_EQ(open_settings_pane(SettingsPane::screen_capture, "XFCE", dir_.path().string()).error(),
            "failed to start xfce4-settings-manager: not found");

  const fs::path broken = dir_.path() / "mate-control-center";
  std::ofstream(broken) << "\x7f"
                           "ELF broken";
  fs::permissions(broken, fs::perms::owner_all);
  EXPECT_EQ(launch_detached({"mate-control-center"}, dir_.path().string()).error(),
            "failed to start mate-control-center: Exec format error");
}

}  // namespace
}  // namespace platform
