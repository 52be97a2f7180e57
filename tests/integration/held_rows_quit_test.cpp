// A quit while the data folder's disk is full: the tray says first what a quit does with what is held,
// the quit keeps it in the login's runtime folder, and the next start writes it into the store first.
// The browser visits of the run, those recorded while full and the one open at the quit, are all in
// the store after a SIGTERM and a new start, in order and once. The data folder is a small tmpfs of
// the test's own (a mount namespace of this process and its children).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "support/ipc_process.h"
#include "support/small_disk.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

std::string page(int n) {
  return "https://a.example/" + std::to_string(n);
}

// Shows page `n` in the sampled browser long enough for two samples (one every 2 s), so that the
// visit has a length and is written when the next page comes.
void show_page(support::IpcProcess& app, int n) {
  ASSERT_EQ(
      app.call("test:probe_override", {{"native_browser_tab", {{"url", page(n)}, {"title", "Page"}}}})["ok"],
      true);
  std::this_thread::sleep_for(4500ms);
}

std::vector<std::string> stored_pages(const fs::path& store) {
  if (!fs::exists(store)) return {};
  support::SqliteProbe probe(store);
  (void)probe.connection().set_busy_timeout(5s);  // the process may be opening it
  return probe.texts("SELECT url FROM browser_visit ORDER BY id");
}

bool held_item_says_kept(support::IpcProcess& app) {
  const auto tray = app.call("test:tray");
  for (const auto& item : tray["value"]["items"]) {
    if (item.value("id", "") == "held")
      return item.value("label", "") ==
             "Quitting keeps held recording until the next start; logging out loses it";
  }
  return false;
}

TEST(HeldRowsAtQuit, WhatAFullDiskHeldIsKeptForTheNextStartWhichWritesItFirstInOrderAndOnce) {
  support::TempDir dir;
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  fs::create_directories(data);
  support::SmallDisk disk("8m", data);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  std::ofstream(data / "settings.json") << json{
      {"theme", "system"},
      {"idle_threshold_s", 60},
      {"screenshot_interval_s", 300},
      {"screenshot_retention_days", 30},
      {"domain_only", false},
      {"local_only", true},
      {"onboarding_completed", true},
      {"native_browser_tracking", true}}.dump();
  const auto runtime = dir.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const support::IpcEnvironment environment{.root = dir.path(),
                                            .extra = {{"XDG_RUNTIME_DIR", runtime.string()}}};
  const auto store = data / "captures" / "personal" / "data.db";

  {
    support::IpcProcess app(environment);
    ASSERT_TRUE(app.wait_event("ipc-ready"));
    ASSERT_EQ(app.call("set_in_setup", {{"inSetup", false}})["ok"], true);
    show_page(app, 0);
    show_page(app, 1);  // page 0 is written: the store is open and takes rows
    ASSERT_EQ(stored_pages(store), std::vector<std::string>{page(0)}) << app.stderr_text();

    disk.fill();
    for (int n = 2; n <= 4; ++n) show_page(app, n);
    const auto answer = app.call("capture_storage_unavailable")["value"];
    ASSERT_TRUE(answer.is_object()) << answer;
    EXPECT_EQ(answer["cause"], "no_room");
    // The tray renders once a second.
    for (int i = 0; i < 50 && !held_item_says_kept(app); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(held_item_says_kept(app)) << app.call("test:tray");
    EXPECT_EQ(stored_pages(store), std::vector<std::string>{page(0)});

    app.signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(15s), 0) << app.stderr_text();
    EXPECT_NE(app.stderr_text().find("rows held at the quit are kept in"), std::string::npos)
        << app.stderr_text();
  }
  ASSERT_TRUE(fs::exists(runtime / "com.halvoric.vemtotracking")) << "nothing was kept";
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(runtime / "com.halvoric.vemtotracking"))
    kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  struct stat status {};
  ASSERT_EQ(::stat(kept[0].c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  disk.make_room();
  support::IpcProcess next(environment);
  ASSERT_TRUE(next.wait_event("ipc-ready"));
  const std::vector<std::string> all{page(0), page(1), page(2), page(3), page(4)};
  for (int i = 0; i < 100 && stored_pages(store) != all; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(stored_pages(store), all) << next.stderr_text();
  for (int i = 0; i < 50 && fs::exists(kept[0]); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fs::exists(kept[0])) << "taken back once";
  EXPECT_TRUE(next.call("recording_lost_at_quit")["value"].is_null());
  EXPECT_EQ(next.close_and_wait(), 0);
}

}  // namespace
