#include "platform/chrome_detection.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file system laid out like an installed Chrome: /opt/google/chrome with a launcher linked
// from bin/, plus a /proc-like folder of processes.
class ChromeDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(chrome_dir());
    fs::create_directories(bin());
    fs::create_directories(proc());
  }

  fs::path bin() const { return dir_.path() / "bin"; }
  fs::path proc() const { return dir_.path() / "proc"; }
  fs::path chrome_dir() const { return dir_.path() / "opt/google/chrome"; }
  std::string path_env() const { return "/nonexistent::" + bin().string(); }

  void executable(const fs::path& path) {
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  void install(const std::string& launcher) {
    executable(chrome_dir() / "google-chrome");
    fs::create_symlink(chrome_dir() / "google-chrome", bin() / launcher);
  }

  void process(const std::string& pid, const fs::path& exe) {
    fs::create_directories(proc() / pid);
    fs::create_symlink(exe, proc() / pid / "exe");
  }

  support::TempDir dir_;
};

TEST_F(ChromeDetection, NotInstalledWithoutAChromeLauncher) {
  executable(bin() / "chromium");
  executable(bin() / "google-chrome-beta");
  EXPECT_EQ(chrome_status(path_env(), proc()), BrowserAutomationState::not_installed);
  EXPECT_EQ(chrome_status("", proc()), BrowserAutomationState::not_installed);
}

TEST_F(ChromeDetection, NotRunningUntilAProcessRunsFromItsInstall) {
  install("google-chrome-stable");
  process("100", "/usr/lib/chromium/chromium");
  process("101", bin() / "unrelated");
  fs::create_directories(proc() / "self");
  EXPECT_EQ(chrome_status(path_env(), proc()), BrowserAutomationState::not_running);

  process("4242", chrome_dir() / "chrome");
  EXPECT_EQ(chrome_status(path_env(), proc()), BrowserAutomationState::unavailable);
}

TEST_F(ChromeDetection, RecognisesChromeByItsCommandLineWhenTheExecutableIsHidden) {
  install("google-chrome");
  fs::create_directories(proc() / "77");
  std::ofstream(proc() / "77/cmdline", std::ios::binary)
      << (chrome_dir() / "chrome").string() << '\0' << "--type=gpu";
  EXPECT_EQ(chrome_status(path_env(), proc()), BrowserAutomationState::unavailable);
}

TEST_F(ChromeDetection, AnUpdatedChromeStillCountsAsRunning) {
  install("google-chrome");
  process("5", "/opt/google/chrome/chrome (deleted)");
  EXPECT_TRUE(chrome_running("/somewhere/else", proc()));
}

TEST(BrowserAutomationState, SerialisesAsItsName) {
  EXPECT_EQ(to_string(BrowserAutomationState::not_installed), "not_installed");
  EXPECT_EQ(to_string(BrowserAutomationState::needs_permission), "needs_permission");
  EXPECT_EQ(to_string(BrowserAutomationState::unavailable), "unavailable");
}

}  // namespace
}  // namespace platform
