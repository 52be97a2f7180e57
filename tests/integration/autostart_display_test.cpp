// A start at login that comes before the display server: it waits for the display and then runs;
// a plain start without a display still fails at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace autostart_display {

using namespace std::chrono_literals;

support::ChildProcess start(const support::TempDir& root, const std::string& display,
                            std::vector<std::string> args) {
  args.insert(args.begin(), support::orvalune_binary());
  return support::ChildProcess(
      args, support::isolated_environment(root.path(), "http://127.0.0.1:9", {{"DISPLAY", display}}));
}

TEST(AutostartDisplay, AStartAtLoginWaitsForTheDisplayAndAPlainStartDoesNot) {
  support::TempDir root;
  const auto display = support::free_x_display();
  auto plain = start(root, display, {});
  EXPECT_EQ(plain.wait_exit(20s), 1);
  EXPECT_NE(plain.stderr_text().find("cannot open a display"), std::string::npos) << plain.stderr_text();

  auto at_login = start(root, display, {"--autostart"});
  ASSERT_TRUE(at_login.wait_for_stderr("waiting for it", support::ChildProcess::Clock::now() + 20s))
      << at_login.stderr_text();
  std::this_thread::sleep_for(2s);
  support::ChildProcess server({"/usr/bin/Xvfb", display, "-nolisten", "tcp"},
                               support::isolated_environment(root.path(), "http://127.0.0.1:9", {}));
  EXPECT_TRUE(at_login.wait_for_stderr("[startup] autostart=true", support::ChildProcess::Clock::now() + 60s))
      << at_login.stderr_text();
  at_login.signal(SIGTERM);
  EXPECT_EQ(at_login.wait_exit(20s), 0) << at_login.stderr_text();
  const auto& log = at_login.stderr_text();
  EXPECT_EQ(log.find("waiting for it"), log.rfind("waiting for it")) << "logged once";
  EXPECT_EQ(log.find("cannot open a display"), std::string::npos) << log;
  server.signal(SIGTERM);
  server.wait_exit(10s);
}

}  // namespace autostart_display
