#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/ipc_process.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

TEST(Recorders, RunFromStartAndStopAtEndOfInput) {
  support::TempDir dir;
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  std::ofstream(data / "settings.json")
      << R"({"theme":"system","idle_threshold_s":60,"screenshot_interval_s":300,"screenshot_retention_days":30,)"
         R"("domain_only":false,"local_only":true,"launch_on_login":false})";

  support::IpcProcess app({.root = dir.path()});
  ASSERT_TRUE(app.wait_event("ipc-ready"));
  // The activity thread asks for the personal capture every second, which opens its store.
  const auto store = data / "captures" / "personal" / "data.db";
  for (int i = 0; i < 200 && !std::filesystem::exists(store); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(std::filesystem::exists(store));
  // The keystroke thread sleeps 15 s between samples; ending must not wait for it.
  EXPECT_EQ(app.close_and_wait(10s), 0) << app.stderr_text();
}
