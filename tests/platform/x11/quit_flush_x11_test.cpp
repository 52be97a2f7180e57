// The real binary on a real X display: every orderly end first writes the window interval still
// open, as a pause does, lets go of the profile last and exits 0, within a bound counted from its
// start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/profile_lock.h"
#include "platform/show_request.h"
#include "platform/x11/test_desktop.h"
#include "support/child_process.h"
#include "support/hung_writes.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

using json = nlohmann::ordered_json;

const json kPersonalSettings = {{"theme", "system"},
                                {"idle_threshold_s", 600},
                                {"screenshot_interval_s", 3600},
                                {"screenshot_retention_days", 30},
                                {"domain_only", false},
                                {"local_only", true},
                                {"capture_screenshots", false},
                                {"launch_on_login", false},
                                {"onboarding_completed", true},
                                {"activity_counts_consented", true}};

struct Ending {
  const char* name;
  std::function<void(support::IpcProcess&)> end;
};

// SIGTERM, SIGHUP and SIGINT in turn, as fast as they go, until the process is gone (a log-out may
// send several at once): any that lands after the handlers are gone ends the process midway.
void burst_of_quit_signals(support::IpcProcess& app) {
  constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0;
       app.wait_exit(std::chrono::milliseconds(0)) == -1 && std::chrono::steady_clock::now() < give_up; ++i) {
    app.signal(kSignals[i % 3]);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// Seconds the window is in front before the end; at most the seconds at either edge go uncounted.
constexpr auto kInFront = std::chrono::seconds(6);
constexpr std::int64_t kEdgesS = 2;

std::filesystem::path data_dir(const support::TempDir& root) {
  return root.path() / "data" / "com.halvoric.vemtotracking";
}

// What an end that ran to its last step left: the store closed whole (its WAL folded in and
// removed), the show socket gone and the profile free.
void expect_let_go(const support::TempDir& root) {
  const auto data = data_dir(root);
  EXPECT_FALSE(std::filesystem::exists(data / "captures" / "personal" / "data.db-wal"));
  EXPECT_FALSE(std::filesystem::exists(platform::show_socket_path(data)));
  auto lock = platform::acquire_profile_lock(data);
  EXPECT_TRUE(lock && lock->has_value());
}

}  // namespace

TEST(QuitFlush, EveryOrderlyEndKeepsTheOpenInterval) {
  support::TestDesktop desktop;
  auto window = desktop.create(
      {.app_class = "Editor", .net_wm_name = "notes.txt", .pid = static_cast<unsigned long>(::getpid())});
  desktop.set_active(window);

  const std::vector<Ending> endings = {
      {"SIGTERM", [](support::IpcProcess& app) { app.signal(SIGTERM); }},
      {"SIGHUP", [](support::IpcProcess& app) { app.signal(SIGHUP); }},
      {"tray Quit",
       [](support::IpcProcess& app) {
         app.call("test:tray_click", {{"id", "quit"}});
       }},
      {"end of input", [](support::IpcProcess& app) { app.close_and_wait(std::chrono::milliseconds(0)); }},
      {"a burst of quit signals", burst_of_quit_signals},
  };
  // All at once, so the seconds in front are counted once for them all.
  std::vector<std::unique_ptr<support::TempDir>> roots;
  std::vector<std::unique_ptr<support::IpcProcess>> apps;
  for (std::size_t i = 0; i < endings.size(); ++i) {
    roots.push_back(std::make_unique<support::TempDir>());
    std::filesystem::create_directories(data_dir(*roots.back()));
    std::ofstream(data_dir(*roots.back()) / "settings.json") << kPersonalSettings.dump();
    apps.push_back(std::make_unique<support::IpcProcess>(
        support::IpcEnvironment{.root = roots.back()->path(), .extra = {support::own_display()}}));
  }
  for (auto& app : apps) ASSERT_EQ(app->call("set_paused", {{"paused", false}})["ok"], true);
  std::this_thread::sleep_for(kInFront);

  for (std::size_t i = 0; i < endings.size(); ++i) endings[i].end(*apps[i]);
  for (std::size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(endings[i].name);
    EXPECT_EQ(apps[i]->wait_exit(std::chrono::seconds(10)), 0) << apps[i]->stderr_text();
    expect_let_go(*roots[i]);
    support::SqliteProbe store(data_dir(*roots[i]) / "captures" / "personal" / "data.db");
    EXPECT_GE(
        store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'Editor'"),
        kInFront.count() - kEdgesS);
  }
}

// An X server of the test's own with the Editor window active, which the test can freeze (a server
// that stopped answering) or kill (the end of the session).
class OwnServer {
 public:
  explicit OwnServer(const support::TempDir& root)
      : name_(support::free_x_display()),
        server_({"/usr/bin/Xvfb", name_, "-nolisten", "tcp"},
                support::isolated_environment(root.path(), "http://127.0.0.1:9", {})) {
    const auto socket = "/tmp/.X11-unix/X" + name_.substr(1);
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string own = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", name_.c_str(), 1);
    support::TestDesktop desktop;
    ::setenv("DISPLAY", own.c_str(), 1);
    desktop.set_active(desktop.create({.app_class = "Editor", .net_wm_name = "notes.txt", .pid = 1}));
    // The window outlives this connection, which must be gone before the server stops or goes.
    XSetCloseDownMode(desktop.display(), RetainPermanent);
  }
  ~OwnServer() { server_.signal(SIGCONT); }  // so that it can end

  const std::string& name() const { return name_; }
  void signal(int number) { server_.signal(number); }

 private:
  std::string name_;
  support::ChildProcess server_;
};

// The window on its own server, in a profile that records once the page has loaded.
struct WindowOnOwnServer {
  support::TempDir root;
  OwnServer server{root};
  std::optional<support::ChildProcess> app;

  WindowOnOwnServer() {
    std::filesystem::create_directories(data_dir(root));
    std::ofstream(data_dir(root) / "settings.json") << kPersonalSettings.dump();
    app.emplace(
        std::vector<std::string>{support::orvalune_binary()},
        support::isolated_environment(root.path(), "http://127.0.0.1:9", {{"DISPLAY", server.name()}}));
  }

  // The page takes the window out of setup once it has loaded; from then on the seconds count.
  bool wait_recording() {
    return app->wait_for_stderr("[tray] setup is done: recording",
                                std::chrono::steady_clock::now() + std::chrono::seconds(60));
  }
};

std::int64_t editor_seconds(const support::TempDir& root) {
  support::SqliteProbe store(data_dir(root) / "captures" / "personal" / "data.db");
  return store.integer("SELECT COALESCE(SUM(duration_s), 0) FROM activity_sample WHERE app_name = 'Editor'");
}

// Threads of `pid` that wait in poll(), as one does on a server that does not answer.
int threads_in_poll(int pid) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::string where;
    std::ifstream(task.path() / "wchan") >> where;
    if (where.starts_with("poll_schedule_timeout")) ++count;
  }
  return count;
}

// Freezes the server once `pid` is between two desktop calls, and returns once one of its threads
// is stuck in the next (a recorder's); false after 20 s.
bool freeze_under(OwnServer& server, int pid) {
  int before = threads_in_poll(pid);
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    before = std::min(before, threads_in_poll(pid));
  }
  server.signal(SIGSTOP);
  for (int i = 0; i < 400 && threads_in_poll(pid) <= before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return threads_in_poll(pid) > before;
}

// The X server going away (the end of the session) is no failure: the window's seconds are written
// and the process ends with 0, saying why once.
TEST(QuitFlush, LosingTheDisplayEndsTheSessionAndKeepsTheOpenInterval) {
  WindowOnOwnServer on;
  ASSERT_TRUE(on.wait_recording()) << on.app->stderr_text();
  std::this_thread::sleep_for(kInFront);
  on.server.signal(SIGKILL);
  EXPECT_EQ(on.app->wait_exit(std::chrono::seconds(20)), 0) << on.app->stderr_text();
  const auto& log = on.app->stderr_text();
  EXPECT_NE(log.find("[quit] the display closed with the desktop session: recording stops"),
            std::string::npos)
      << log;
  EXPECT_GE(editor_seconds(on.root), kInFront.count() - kEdgesS);
}

// A frozen X server (a session manager's SIGTERM comes while it does not answer): the signal writes
// what is open without the main thread, which waits on the server, and the bound ends the process,
// saying so, through a recorder stuck in a desktop call and the exit handlers that close the display.
// Under --ipc-stdio the main loop is made to wait on the server too, as the window's always does.
TEST(QuitFlush, ASignalWhileTheDisplayIsFrozenKeepsTheOpenIntervalAndEndsWithinTheBound) {
  WindowOnOwnServer window;
  support::TempDir root;
  OwnServer server(root);
  std::filesystem::create_directories(data_dir(root));
  std::ofstream(data_dir(root) / "settings.json") << kPersonalSettings.dump();
  support::IpcProcess headless({.root = root.path(), .extra = {{"DISPLAY", server.name()}}});
  ASSERT_EQ(headless.call("set_paused", {{"paused", false}})["ok"], true) << headless.stderr_text();
  ASSERT_TRUE(window.wait_recording()) << window.app->stderr_text();
  std::this_thread::sleep_for(kInFront);

  window.server.signal(SIGSTOP);
  window.app->signal(SIGTERM);
  ASSERT_TRUE(freeze_under(server, headless.pid()));
  headless.send_line(R"({"id": "stuck", "cmd": "test:front_window", "args": {}})");
  ASSERT_TRUE(headless.wait_stderr("[test] the main loop asks the desktop for its front window"))
      << headless.stderr_text();
  headless.signal(SIGTERM);
  {
    SCOPED_TRACE("window");
    EXPECT_EQ(window.app->wait_exit(std::chrono::seconds(20)), 0) << window.app->stderr_text();
    EXPECT_NE(window.app->stderr_text().find("[quit] the end did not finish within 5 s"), std::string::npos)
        << window.app->stderr_text();
    EXPECT_GE(editor_seconds(window.root), kInFront.count() - kEdgesS);
  }
  {
    SCOPED_TRACE("--ipc-stdio");
    EXPECT_EQ(headless.wait_exit(std::chrono::seconds(20)), 0) << headless.stderr_text();
    EXPECT_NE(headless.stderr_text().find("[quit] the end did not finish within 5 s"), std::string::npos)
        << headless.stderr_text();
    EXPECT_GE(editor_seconds(root), kInFront.count() - kEdgesS);
  }
}

// A recorder's write the disk does not answer holds the session lock: the main loop still answers,
// a sync command and the tray's pause switch among it (the pause waits off the loop), and the
// tray's Quit starts the end.
void tray_quit_while_a_write_hangs(support::IpcProcess& app) {
  constexpr auto kPrompt = std::chrono::seconds(10);
  EXPECT_EQ(app.call("test:tray_click", {{"id", "stop"}}, kPrompt)["ok"], true);
  app.send_line(R"({"id": "pause", "cmd": "set_paused", "args": {"paused": true}})");
  EXPECT_EQ(app.call("tracking_state", {}, kPrompt)["value"], "tracking");
  app.send_line(R"({"id": "quit", "cmd": "test:tray_click", "args": {"id": "quit"}})");
}

// A store whose disk does not answer (a network home whose server stopped) when the end writes what
// was open, or already while a recorder writes: every orderly end is bounded from its start, and
// the process ends with 0 once that write has not ended within its bound.
TEST(QuitFlush, EveryOrderlyEndIsBoundedFromItsStartWhenTheStoreDoesNotAnswer) {
  support::TestDesktop desktop;
  const auto pid = static_cast<unsigned long>(::getpid());
  const Window windows[] = {desktop.create({.app_class = "Editor", .net_wm_name = "notes.txt", .pid = pid}),
                            desktop.create({.app_class = "Terminal", .net_wm_name = "~", .pid = pid})};
  desktop.set_active(windows[0]);

  const std::vector<Ending> endings = {
      {"SIGTERM", [](support::IpcProcess& app) { app.signal(SIGTERM); }},
      // Answered only once the end is done: not waited for.
      {"tray Quit",
       [](support::IpcProcess& app) {
         app.send_line(R"({"id": "quit", "cmd": "test:tray_click", "args": {"id": "quit"}})");
       }},
      {"end of input", [](support::IpcProcess& app) { app.close_and_wait(std::chrono::milliseconds(0)); }},
      {"tray Quit while a recorder's write hangs", tray_quit_while_a_write_hangs},
  };
  // Ended once a recorder's write hangs; the others before.
  const std::size_t kStuck = endings.size() - 1;
  std::vector<std::unique_ptr<support::TempDir>> roots;
  std::vector<std::unique_ptr<support::HungWrites>> stores;
  std::vector<std::unique_ptr<support::IpcProcess>> apps;
  for (std::size_t i = 0; i < endings.size(); ++i) {
    roots.push_back(std::make_unique<support::TempDir>());
    std::filesystem::create_directories(data_dir(*roots.back()));
    std::ofstream(data_dir(*roots.back()) / "settings.json") << kPersonalSettings.dump();
    stores.push_back(std::make_unique<support::HungWrites>(data_dir(*roots.back()) / "captures"));
    apps.push_back(std::make_unique<support::IpcProcess>(
        support::IpcEnvironment{.root = roots.back()->path(),
                                .extra = {support::own_display()},
                                .before_exec = stores.back()->before_exec()}));
    ASSERT_EQ(apps.back()->call("set_paused", {{"paused", false}})["ok"], true) << apps.back()->stderr_text();
  }
  // A change of window writes the interval before it; the next one is open from then on.
  const auto all_wrote = [&] {
    return std::all_of(roots.begin(), roots.end(), [](auto& root) {
      const auto store = data_dir(*root) / "captures" / "personal" / "data.db";
      return std::filesystem::exists(store) &&
             support::SqliteProbe(store).integer("SELECT COUNT(*) FROM activity_sample") > 0;
    });
  };
  int front = 0;
  for (int change = 1; change < 10 && !all_wrote(); ++change) {
    front = change % 2;
    desktop.set_active(windows[front]);
    for (int i = 0; i < 60 && !all_wrote(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(all_wrote());
  // Seconds the open interval counts, which the end then writes.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  for (auto& store : stores) store->hang();
  for (std::size_t i = 0; i < kStuck; ++i) endings[i].end(*apps[i]);
  // A change of window makes the activity recorder write, which then hangs.
  desktop.set_active(windows[1 - front]);
  for (int i = 0; i < 200 && stores[kStuck]->held() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GT(stores[kStuck]->held(), 0);
  endings[kStuck].end(*apps[kStuck]);
  for (std::size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(endings[i].name);
    EXPECT_EQ(apps[i]->wait_exit(std::chrono::seconds(20)), 0) << apps[i]->stderr_text();
    EXPECT_NE(apps[i]->stderr_text().find("[quit] what was open was not written within 10 s"),
              std::string::npos)
        << apps[i]->stderr_text();
    EXPECT_GT(stores[i]->held(), 0);
  }
}
