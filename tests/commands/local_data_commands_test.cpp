#include "commands/local_data_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <thread>

#include "command_fixture.h"
#include "commands/session_commands.h"
#include "storage/capture_paths.h"
#include "trackers/activity_tracker.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

json range(std::int64_t from, std::int64_t to) {
  return {{"fromTs", from}, {"toTs", to}};
}

class LocalDataCommands : public support::CommandFixture {
 protected:
  void add_activity(std::int64_t ts, const std::string& app, std::int64_t duration) {
    ASSERT_TRUE(capture().db->insert_activity_sample({.ts = ts, .app_name = app, .duration_s = duration}));
  }
  fs::path write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(LocalDataCommands, DashboardSumsTheHalfOpenRangeInStoreOrder) {
  start(/*personal=*/true);
  add_activity(999, "Editor", 50);  // before the range: not summed
  add_activity(1000, "Editor", 30);
  add_activity(1010, "editor", 5);  // another application: names compare by case
  add_activity(1020, "Browser", 40);
  add_activity(1030, "Editor", 20);
  add_activity(2000, "Editor", 60);  // at toTs: outside
  auto db = capture().db;
  ASSERT_TRUE(db->add_keystrokes(960, 3));
  ASSERT_TRUE(db->add_keystrokes(1020, 4));
  ASSERT_TRUE(db->add_keystrokes(1980, 5));
  ASSERT_TRUE(db->add_keystrokes(2040, 100));
  ASSERT_TRUE(db->insert_screenshot({.ts = 1500, .file_path = "/x/a.webp"}));
  ASSERT_TRUE(db->insert_screenshot({.ts = 2000, .file_path = "/x/b.webp"}));

  auto data = value("dashboard_data", range(1000, 2000));
  EXPECT_EQ(data.dump(), json({{"total_active_s", 95},
                               {"top_app", "Editor"},
                               {"by_app",
                                {{{"app_name", "Editor"}, {"total_s", 50}},
                                 {{"app_name", "Browser"}, {"total_s", 40}},
                                 {{"app_name", "editor"}, {"total_s", 5}}}},
                               {"timeline",
                                {{{"ts", 1000}, {"app_name", "Editor"}, {"duration_s", 30}},
                                 {{"ts", 1010}, {"app_name", "editor"}, {"duration_s", 5}},
                                 {{"ts", 1020}, {"app_name", "Browser"}, {"duration_s", 40}},
                                 {{"ts", 1030}, {"app_name", "Editor"}, {"duration_s", 20}}}},
                               {"keypresses", 9},
                               {"screenshots", 1}})
                             .dump());

  // Empty and inverted ranges are empty answers, not errors.
  for (auto [from, to] : {std::pair{3000, 4000}, std::pair{1000, 1000}, std::pair{2000, 1000}}) {
    auto empty = value("dashboard_data", range(from, to));
    EXPECT_EQ(empty["total_active_s"], 0);
    EXPECT_TRUE(empty["top_app"].is_null());
    EXPECT_EQ(empty["by_app"], json::array());
    EXPECT_EQ(empty["timeline"], json::array());
  }
  // A range with keys and screenshots but no activity still counts them.
  auto quiet = value("dashboard_data", range(1040, 2000));
  EXPECT_EQ(quiet["keypresses"], 5);
  EXPECT_EQ(quiet["screenshots"], 1);
  EXPECT_TRUE(quiet["top_app"].is_null());

  // Over more than a week the counts are read beside the timeline: the same figures.
  for (auto [from, to] :
       {std::pair<std::int64_t, std::int64_t>{0, 8 * 86400},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}}) {
    auto whole = value("dashboard_data", range(from, to));
    EXPECT_EQ(whole["total_active_s"], 205);
    EXPECT_EQ(whole["timeline"].size(), 6u);
    EXPECT_EQ(whole["keypresses"], 112);
    EXPECT_EQ(whole["screenshots"], 2);
  }
}

// Buckets from an X11 day stay in the store, but a desktop that cannot count keys has no figure.
TEST_F(LocalDataCommands, DashboardHasNoKeyFigureWhereKeysCannotBeCounted) {
  start(/*personal=*/true);
  ASSERT_TRUE(capture().db->add_keystrokes(1020, 4));
  probes_->set_key_counting_available(false);
  for (auto [from, to] : {std::pair<std::int64_t, std::int64_t>{1000, 2000}, {0, 8 * 86400}, {3000, 4000}}) {
    auto data = value("dashboard_data", range(from, to));
    EXPECT_TRUE(data["keypresses"].is_null()) << from;
    EXPECT_EQ(data["screenshots"], 0);
  }
  probes_->set_key_counting_available(true);
  EXPECT_EQ(value("dashboard_data", range(3000, 4000))["keypresses"], 0) << "none counted is 0";
}

TEST_F(LocalDataCommands, ExpectedIdsMustNameTheCaptureAndSwitchToTimerSeconds) {
  start(/*personal=*/true);
  for (auto args :
       {json{{"expectedUserId", support::kUser}}, json{{"expectedBusinessId", support::kFamily}}}) {
    args.update(range(0, 10));
    EXPECT_EQ(error("dashboard_data", args), "capture workspace changed");
  }
  EXPECT_TRUE(call("dashboard_data", {{"fromTs", 0}, {"toTs", 10}, {"expectedUserId", nullptr}}));

  state_.auth->set_personal(false);
  sign_in(support::kFamily);
  add_activity(900, "Editor", 200);  // starts before the range, runs 100 s into it
  add_activity(1500, "Editor", 10);

  auto with_business = range(1000, 2000);
  with_business["expectedBusinessId"] = support::kFamily;
  EXPECT_EQ(value("dashboard_data", with_business)["total_active_s"], 110);
  EXPECT_EQ(value("dashboard_data", range(1000, 2000))["total_active_s"], 10);
  auto long_range = range(1000, 1000 + 8 * 86400);  // its counts read beside the timeline
  long_range["expectedBusinessId"] = support::kFamily;
  EXPECT_EQ(value("dashboard_data", long_range)["total_active_s"], 110);

  auto both = with_business;
  both["expectedUserId"] = support::kUser;
  EXPECT_EQ(value("dashboard_data", both)["total_active_s"], 110);
  both["expectedUserId"] = std::string(support::kUser).replace(0, 1, "7");
  EXPECT_EQ(error("dashboard_data", both), "capture workspace changed");
  with_business["expectedBusinessId"] = support::kTeam;
  EXPECT_EQ(error("dashboard_data", with_business), "capture workspace changed");
}

// The first row is written only after a minute: until then the open interval is the day.
TEST_F(LocalDataCommands, DashboardCountsTheIntervalStillOpen) {
  start(/*personal=*/true);
  state_.control->set_paused(false, /*task_timer_mode=*/false);
  const trackers::RecorderContext recorders{state_.auth, state_.captures, state_.control, state_.probes};
  probes_->set_front_window(platform::FrontWindow{.app_name = "Editor", .title = "notes"});
  const auto started = clock_.now_unix();
  for (int second = 0; second < 10; ++second) {
    clock_.advance(std::chrono::seconds(1));
    trackers::activity_tick(recorders);
  }
  const auto day = range(started - 100, started + 100);
  auto data = value("dashboard_data", day);
  EXPECT_EQ(data["total_active_s"], 10);
  EXPECT_EQ(data["top_app"], "Editor");
  EXPECT_EQ(data["by_app"], json::parse(R"([{"app_name":"Editor","total_s":10}])"));
  EXPECT_EQ(data["timeline"].size(), 1u);
  EXPECT_EQ(value("dashboard_data", range(started + 20, started + 100))["total_active_s"], 0)
      << "an interval that started before the range is not in it";

  // Once written, the row is counted instead of the interval, not beside it.
  probes_->set_front_window(platform::FrontWindow{.app_name = "Browser"});
  clock_.advance(std::chrono::seconds(1));
  trackers::activity_tick(recorders);
  data = value("dashboard_data", day);
  EXPECT_EQ(data["total_active_s"], 11);
  EXPECT_EQ(data["by_app"],
            json::parse(R"([{"app_name":"Editor","total_s":10},{"app_name":"Browser","total_s":1}])"));
}

TEST_F(LocalDataCommands, ListsComeNewestFirstAndKeyBucketsOldestFirst) {
  start(/*personal=*/true);
  auto db = capture().db;
  for (std::int64_t ts : {100, 200, 200, 300}) {
    ASSERT_TRUE(db->insert_browser_visit(
        {.ts = ts, .url = "https://e.test/" + std::to_string(ts), .browser = "chrome", .duration_s = 1}));
    ASSERT_TRUE(db->insert_screenshot({.ts = ts, .file_path = "/s/" + std::to_string(ts), .width = 10}));
    ASSERT_TRUE(db->add_keystrokes(ts, ts / 100));
  }
  auto visits = value("browser_visits", range(100, 300));
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[0].dump(),
            R"({"ts":200,"url":"https://e.test/200","page_title":null,"browser":"chrome","duration_s":1})");
  EXPECT_EQ(visits[2]["ts"], 100);
  auto shots = value("screenshot_list", range(101, 301));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].dump(), R"({"ts":300,"file_path":"/s/300","display_id":null,"width":10,"height":null})");
  EXPECT_EQ(value("keystroke_buckets", range(100, 300)).dump(), "[[100,1],[200,4]]");
  EXPECT_EQ(
      error("browser_visits", {{"fromTs", 1}}),
      "invalid args `toTs` for command `browser_visits`: command browser_visits missing required key toTs");
}

TEST_F(LocalDataCommands, WithoutCaptureEveryReadSaysSo) {
  start(/*personal=*/false);  // signed out
  for (const char* name : {"dashboard_data", "browser_visits", "screenshot_list", "keystroke_buckets"})
    EXPECT_EQ(error(name, range(0, 10)), "no capture workspace is active") << name;
  EXPECT_EQ(error("local_screenshot_data", {{"path", "/tmp/x.webp"}}), "no capture workspace is active");
  sign_in(std::nullopt);  // signed in without a workspace
  EXPECT_EQ(error("dashboard_data", range(0, 10)), "no capture workspace is active");
}

TEST_F(LocalDataCommands, ScreenshotDataOnlyForStoredFilesInsideTheCapture) {
  start(/*personal=*/true);
  auto current = capture();
  const auto shots = current.screenshots_dir;
  auto good = write_file(shots / "1700000000_0.webp", "RIFF\x01");
  auto sibling = write_file(shots.parent_path() / "screenshots-old" / "a.webp", "old");
  auto outside = write_file(dir_.path() / "secret.txt", "secret");
  auto unlisted = write_file(shots / "unlisted.webp", "x");
  fs::create_symlink(outside, shots / "link.webp");
  auto other_capture =
      write_file(dir_.path() / "captures" / "workspaces" / "h" / "u" / "b" / "screenshots" / "o.webp", "o");
  const std::string climbing = (shots / ".." / "screenshots" / ".." / ".." / "secret.txt").string();
  const std::string store_file = (current.directory() / "data.db").string();
  for (const std::string& path : {good.string(), sibling.string(), (shots / "link.webp").string(), climbing,
                                  store_file, other_capture.string(), (shots / "gone.webp").string()}) {
    ASSERT_TRUE(current.db->insert_screenshot({.ts = 1, .file_path = path}));
  }

  EXPECT_EQ(value("local_screenshot_data", {{"path", good.string()}}), "data:image/webp;base64,UklGRgE=");
  for (const std::string& path : {sibling.string(), (shots / "link.webp").string(), climbing, store_file,
                                  other_capture.string(), unlisted.string(), shots.string(), std::string()}) {
    EXPECT_EQ(error("local_screenshot_data", {{"path", path}}),
              "screenshot is outside the active capture workspace")
        << path;
  }
  // Listed and inside, but gone from disk: the read error is told.
  EXPECT_NE(error("local_screenshot_data", {{"path", (shots / "gone.webp").string()}}).find("No such file"),
            std::string::npos);
}

// Which state a thread of this process is in ('S' while it waits on a lock).
char thread_state(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

long voluntary_switches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

template <class Condition>
bool within_20s(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

// Signs out while a dashboard read of [0, to) is held inside its reads; the answer must drop the rows.
void sign_out_during_read(const commands::AppState& state, std::int64_t to) {
  // The dashboard is read on a worker: one worker whose thread is known, idle before the call.
  util::WorkerPool worker_pool(1);
  commands::Dispatcher dispatcher(worker_pool);
  commands::register_local_data_commands(dispatcher, state);
  std::promise<pid_t> worker_tid;
  ASSERT_TRUE(worker_pool.post([&] { worker_tid.set_value(::gettid()); }));
  const pid_t worker = worker_tid.get_future().get();
  ASSERT_TRUE(within_20s([&] { return thread_state(worker) == 'S'; }));
  const long idle_switches = voluntary_switches(worker);

  std::promise<commands::Answer> answer;
  {
    // Holding the open interval stops the command inside its reads, after the capture step: the
    // worker, or the counts' thread it waits for, waits on this lock. Seen asleep once after it
    // woke for the call, the worker is past the capture step (it may wake again before it waits).
    auto window = state.control->window.lock();
    commands::CommandCall call{
        "dashboard_data",
        nlohmann::ordered_json{{"fromTs", 0}, {"toTs", to}, {"expectedBusinessId", support::kFamily}},
        [&](commands::Answer a) { answer.set_value(std::move(a)); }};
    ASSERT_TRUE(dispatcher.dispatch(call));
    bool slept_again = false;
    ASSERT_TRUE(within_20s([&] {
      return slept_again =
                 slept_again || (voluntary_switches(worker) > idle_switches && thread_state(worker) == 'S');
    }));
    ASSERT_TRUE(state.auth->clear(state.auth->epoch()));
  }
  auto result = answer.get_future().get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "session changed");
}

TEST_F(LocalDataCommands, SignOutDuringAReadDropsTheRows) {
  start(/*personal=*/false);
  sign_in(support::kFamily);
  add_activity(5, "Editor", 3);
  sign_out_during_read(state_, 10);
}

TEST_F(LocalDataCommands, SignOutDuringALongReadDropsTheRows) {
  start(/*personal=*/false);
  sign_in(support::kFamily);
  add_activity(5, "Editor", 3);
  sign_out_during_read(state_, 30 * 86400);  // the counts read beside the timeline
}

// capture_storage_unavailable: false while the capture store opens, else why what is recorded is
// held: the cause, with the room to free for a full disk.
TEST_F(LocalDataCommands, StorageUnavailableSaysWhyTheStoreCannotTakeWhatIsRecorded) {
  struct Case {
    const char* what;
    int failure;  // 0: the store opens
    int error_number;
    json answer;  // room_needed aside
  };
  start(true);
  commands::register_session_commands(dispatcher_, state_);
  for (const auto& c : {Case{"opens", 0, 0, json(false)},
                        Case{"cannot be opened", SQLITE_CANTOPEN, EACCES, json{{"cause", "unavailable"}}},
                        Case{"full disk", SQLITE_FULL, 0, json{{"cause", "no_room"}}},
                        Case{"over quota", SQLITE_IOERR_WRITE, EDQUOT, json{{"cause", "quota"}}},
                        Case{"failing disk", SQLITE_IOERR_FSYNC, EIO, json{{"cause", "disk_error"}}}}) {
    SCOPED_TRACE(c.what);
    state_.captures = std::make_shared<storage::CaptureStore>(
        dir_.path(), state_.auth,
        storage::CaptureStoreOptions{
            .clock = &clock_,
            .open_db = [&](const std::filesystem::path& path) -> storage::DbResult<storage::Db::Handle> {
              if (c.failure) return storage::DbError::sqlite(c.failure, std::nullopt, c.error_number);
              return storage::Db::open(path);
            }});
    testing::internal::CaptureStderr();
    auto answer = value("capture_storage_unavailable");
    testing::internal::GetCapturedStderr();
    if (c.failure == SQLITE_FULL) {
      ASSERT_TRUE(answer.is_object() && answer.contains("room_needed")) << answer.dump();
      EXPECT_GE(answer.at("room_needed").get<std::uint64_t>(), 8u << 20);
      answer.erase("room_needed");
    }
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
