#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>

#include "command_fixture.h"
#include "commands/export_files.h"
#include "commands/shell_commands.h"
#include "server/loopback_server.h"
#include "server/server_fixture.h"
#include "support/unprivileged_rerun.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

class ExportCommands : public support::CommandFixture {
 protected:
  void SetUp() override {
    start(/*personal=*/true);
    fs::create_directories(out_);
  }
  void fill() {
    auto db = capture().db;
    ASSERT_TRUE(db->insert_activity_sample(
        {.ts = 20, .app_name = "Editor", .window_title = "a, \"b\"\nc", .pid = -7, .duration_s = 5}));
    ASSERT_TRUE(db->insert_activity_sample({.ts = 10, .app_name = "Térm", .duration_s = 60}));
    ASSERT_TRUE(db->add_keystrokes(60, 12));
    ASSERT_TRUE(db->insert_screenshot(
        {.ts = 30, .file_path = "/s/1.webp", .display_id = 1, .width = 1280, .height = 800}));
    ASSERT_TRUE(db->insert_browser_visit({.ts = 40, .url = "https://e.test/?a=1,2", .duration_s = 3}));
    ASSERT_TRUE(db->insert_browser_visit({.ts = 9999, .url = "https://late.test", .duration_s = 1}));
  }
  json args(std::int64_t to = 1000) const {
    return {{"dir", out_.string() + "/"}, {"fromTs", 0}, {"toTs", to}};
  }
  std::string read(const std::string& name) const {
    auto text = util::read_file(out_ / name);
    EXPECT_TRUE(text) << name;
    return text ? *text : std::string();
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path out_ = dir_.path() / "export";
};

TEST_F(ExportCommands, CsvFilesQuoteOnlyWhereNeededAndLeaveAbsentValuesEmpty) {
  fill();
  auto summary = value("export_csv", args());
  EXPECT_EQ(summary.dump(), json({{"dir", out_.string() + "/"},
                                  {"files",
                                   {{{"name", "activity_sample.csv"}, {"rows", 2}},
                                    {{"name", "keystroke_bucket.csv"}, {"rows", 1}},
                                    {{"name", "screenshot.csv"}, {"rows", 1}},
                                    {{"name", "browser_visit.csv"}, {"rows", 1}}}}})
                                .dump());
  EXPECT_EQ(read("activity_sample.csv"),
            "ts,app_name,window_title,pid,duration_s\n"
            "10,Térm,,,60\n"
            "20,Editor,\"a, \"\"b\"\"\nc\",-7,5\n");
  EXPECT_EQ(read("keystroke_bucket.csv"), "ts_bucket,count\n60,12\n");
  EXPECT_EQ(read("screenshot.csv"), "ts,file_path,display_id,width,height\n30,/s/1.webp,1,1280,800\n");
  EXPECT_EQ(read("browser_visit.csv"),
            "ts,url,page_title,browser,duration_s\n40,\"https://e.test/?a=1,2\",,,3\n");

  // A second export replaces every file; nothing is appended and no temporary file stays.
  value("export_csv", args(0));
  EXPECT_EQ(read("activity_sample.csv"), "ts,app_name,window_title,pid,duration_s\n");
  EXPECT_EQ(read("browser_visit.csv"), "ts,url,page_title,browser,duration_s\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"activity_sample.csv", "browser_visit.csv",
                                                 "keystroke_bucket.csv", "screenshot.csv"}));
}

TEST_F(ExportCommands, JsonFileSortsKeysAndIndentsByTwo) {
  fill();
  auto summary = value("export_json", args());
  EXPECT_EQ(summary["files"].dump(), R"([{"name":"orvalune_export.json","rows":5}])");
  EXPECT_EQ(read("orvalune_export.json"), R"({
  "activity_sample": [
    {
      "app_name": "Térm",
      "duration_s": 60,
      "pid": null,
      "ts": 10,
      "window_title": null
    },
    {
      "app_name": "Editor",
      "duration_s": 5,
      "pid": -7,
      "ts": 20,
      "window_title": "a, \"b\"\nc"
    }
  ],
  "browser_visit": [
    {
      "browser": null,
      "duration_s": 3,
      "page_title": null,
      "ts": 40,
      "url": "https://e.test/?a=1,2"
    }
  ],
  "keystroke_bucket": [
    {
      "count": 12,
      "ts_bucket": 60
    }
  ],
  "screenshot": [
    {
      "display_id": 1,
      "file_path": "/s/1.webp",
      "height": 800,
      "ts": 30,
      "width": 1280
    }
  ]
})");

  // The whole record, uploaded rows included, and an empty record as four empty arrays.
  EXPECT_EQ(value("export_json", args(1'000'000))["files"][0]["rows"], 6);
  EXPECT_EQ(value("export_json", args(0))["files"][0]["rows"], 0);
  EXPECT_EQ(read("orvalune_export.json"),
            "{\n  \"activity_sample\": [],\n  \"browser_visit\": [],\n  \"keystroke_bucket\": [],\n  "
            "\"screenshot\": []\n}");
  EXPECT_EQ(listing(), std::vector<std::string>{"orvalune_export.json"});
}

TEST_F(ExportCommands, AFolderThatCannotTakeTheFilesEndsTheExport) {
  fill();
  auto missing = args();
  missing["dir"] = (out_ / "missing").string();
  for (const char* name : {"export_csv", "export_json"}) {
    const auto failure = error(name, missing);
    EXPECT_TRUE(failure.starts_with("[folder-not-writable] ")) << failure;
    EXPECT_NE(failure.find("No such file or directory"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(out_ / "missing"));

  // A folder in the way of the third file ends the export at the renames: the two files put in
  // place before it are taken back, the person's file they replaced is theirs again, and no
  // temporary file is left behind.
  fs::create_directory(out_ / "screenshot.csv");
  ASSERT_TRUE(util::write_file_atomic(out_ / "activity_sample.csv", "the person's own"));
  // The folder takes new files: the failure is not named as the folder's, and the probe that
  // found so is gone.
  const auto in_the_way = error("export_csv", args());
  EXPECT_NE(in_the_way.find("screenshot.csv"), std::string::npos);
  EXPECT_FALSE(in_the_way.starts_with("[")) << in_the_way;
  EXPECT_EQ(listing(), (std::vector<std::string>{"activity_sample.csv", "screenshot.csv"}));
  EXPECT_EQ(read("activity_sample.csv"), "the person's own");
  EXPECT_TRUE(fs::is_empty(out_ / "screenshot.csv"));
}

// The temporary files have names another program can foresee in a folder that is not ours: a link
// planted at one is never followed, and the export fails saying so rather than writing through it.
TEST_F(ExportCommands, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
  fill();
  const auto victim = dir_.path() / "victim";
  const auto nowhere = dir_.path() / "nowhere";
  using Write = util::Result<commands::WrittenExport> (*)(storage::Db&, const std::string&, std::int64_t,
                                                          std::int64_t, const commands::ExportOptions&);
  const struct {
    Write write;
    const char* name;
  } exports[] = {{commands::write_csv_export, "keystroke_bucket.csv"},
                 {commands::write_json_export, commands::kJsonExportName}};
  for (const auto& e : exports) {
    for (const auto& target : {victim, nowhere}) {
      ASSERT_TRUE(util::write_file_atomic(victim, "not the export's"));
      const commands::ExportOptions options{.temp_tag = "4242-1"};
      const auto planted = out_ / commands::export_temp_name(e.name, options);
      fs::create_symlink(target, planted);
      auto written = e.write(*capture().db, out_.string(), 0, 1000, options);
      ASSERT_FALSE(written) << e.name;
      EXPECT_NE(written.error().find("File exists"), std::string::npos) << written.error();
      EXPECT_EQ(*util::read_file(victim), "not the export's");
      EXPECT_FALSE(fs::exists(nowhere)) << "a file was made where a dangling link points";
      EXPECT_EQ(listing(), std::vector<std::string>{planted.filename().string()}) << "nothing else is left";
      fs::remove(planted);
    }
  }
}

TEST_F(ExportCommands, AReadOnlyFolderGetsNothing) {
  if (::geteuid() == 0) {
    const auto rerun = support::rerun_current_test_unprivileged();
    EXPECT_EQ(rerun.exit_status, 0) << rerun.output;
    EXPECT_NE(rerun.output.find("[  PASSED  ] 1 test"), std::string::npos) << rerun.output;
    return;
  }
  fill();
  ::chmod(out_.c_str(), 0555);
  for (const char* name : {"export_csv", "export_json"}) {
    const auto failure = error(name, args());
    EXPECT_TRUE(failure.starts_with("[folder-not-writable] ")) << failure;
    EXPECT_NE(failure.find("Permission denied"), std::string::npos) << name;
  }
  ::chmod(out_.c_str(), 0755);
  EXPECT_TRUE(listing().empty());
}

TEST_F(ExportCommands, RefusesAFolderThatIsNotAWholeAbsolutePath) {
  fill();
  const auto victim = out_ / "victim";
  ASSERT_TRUE(util::write_file_atomic(victim, "kept"));
  const struct {
    std::string dir;
    std::string error;
  } cases[] = {
      {victim.string() + std::string("\0", 1), "invalid export folder: the path holds a NUL byte"},
      {"", "invalid export folder: the path is empty"},
      {".", "invalid export folder: the path must be absolute"},
      {"..", "invalid export folder: the path must be absolute"},
      {"export", "invalid export folder: the path must be absolute"},
  };
  for (const auto& c : cases) {
    auto hostile = args();
    hostile["dir"] = c.dir;
    for (const char* name : {"export_csv", "export_json"}) EXPECT_EQ(error(name, hostile), c.error) << name;
  }
  EXPECT_EQ(read("victim"), "kept");
  EXPECT_EQ(listing(), std::vector<std::string>{"victim"});
}

// An export held after its first page, as a year's export is for seconds.
class PausedExport {
 public:
  explicit PausedExport(commands::AppState& state) {
    state.export_page_written = [this] {
      std::call_once(once_, [this] {
        reached_.set_value();
        resumed_.wait();
      });
    };
  }
  ~PausedExport() { resume(); }
  bool reached() {
    return reached_.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }
  void resume() {
    std::call_once(resume_once_, [this] { resume_.set_value(); });
  }

 private:
  std::once_flag once_, resume_once_;
  std::promise<void> reached_, resume_;
  std::shared_future<void> resumed_ = resume_.get_future().share();
};

template <class T>
bool done_soon(std::future<T>& future) {
  return future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST_F(ExportCommands, WhileAnExportRunsTheWindowTheExtensionAndASignOutGoOnAndItsFilesAreDropped) {
  fill();
  commands::register_shell_commands(dispatcher_, state_);
  state_.control->paused = false;
  auto link = server::LoopbackServer::launch({.capture_store = state_.captures,
                                              .tracker_control = state_.control,
                                              .installation_id = "t",
                                              .environment = "local",
                                              .ports = server_test::free_ports()});
  ASSERT_TRUE(link.port);

  std::promise<commands::Answer> exported, pinged;
  commands::CommandCall export_call{"export_json", args(1'000'000),
                                    [&](commands::Answer a) { exported.set_value(std::move(a)); }};
  commands::CommandCall ping{"ping", std::nullopt,
                             [&](commands::Answer a) { pinged.set_value(std::move(a)); }};
  auto exported_answer = exported.get_future();
  auto pinged_answer = pinged.get_future();
  // Joined after the pause ends, whatever happens.
  std::vector<std::future<void>> started;
  PausedExport pause(state_);
  // The window's thread: the export's call, then a ping.
  started.push_back(std::async(std::launch::async, [&] {
    dispatcher_.dispatch(export_call);
    dispatcher_.dispatch(ping);
  }));
  ASSERT_TRUE(pause.reached());

  EXPECT_TRUE(done_soon(pinged_answer)) << "the window's thread waits for the export";
  auto visit = std::async(std::launch::async, [&] {
    httplib::Client http("127.0.0.1", *link.port);
    auto reply =
        http.Post("/ingest", {{"x-korvane-token", link.token}},
                  R"({"url":"https://e.test/during","ts":1700000100,"duration_s":1})", "application/json");
    return reply ? reply->status : 0;
  });
  ASSERT_TRUE(done_soon(visit));
  EXPECT_EQ(visit.get(), 200) << "/ingest waits for the export";
  auto sign_out = std::async(std::launch::async, [&] { state_.auth->set_personal(false); });
  EXPECT_TRUE(done_soon(sign_out)) << "a sign-out waits for the export";
  pause.resume();

  ASSERT_TRUE(done_soon(exported_answer));
  auto answer = exported_answer.get();
  EXPECT_FALSE(answer) << answer.value().dump();
  EXPECT_EQ(answer ? "" : answer.error(), "session changed");
  EXPECT_TRUE(listing().empty()) << "neither the file nor its temporary file stays";
  EXPECT_EQ(pinged_answer.get().value(), "korvane: ok");
}

TEST_F(ExportCommands, SignedOutThereIsNothingToExport) {
  state_.auth->set_personal(false);
  EXPECT_EQ(error("export_csv", args()), "no capture workspace is active");
  EXPECT_TRUE(listing().empty());
}

}  // namespace

namespace {

// A quit while an export writes: the export is given up at its next page, and none of its files,
// finished or not, is left in the folder.
TEST_F(ExportCommands, AQuitAbandonsAnExportInFlightAndLeavesNoFile) {
  fill();
  std::atomic<bool> quitting = false;
  state_.quitting = &quitting;
  for (const char* name : {"export_csv", "export_json"}) {
    SCOPED_TRACE(name);
    quitting = false;
    PausedExport pause(state_);
    std::promise<commands::Answer> exported;
    commands::CommandCall call{name, args(1'000'000),
                               [&](commands::Answer a) { exported.set_value(std::move(a)); }};
    auto answer = exported.get_future();
    auto running = std::async(std::launch::async, [&] { dispatcher_.dispatch(call); });
    ASSERT_TRUE(pause.reached());
    quitting = true;
    pause.resume();
    ASSERT_TRUE(done_soon(answer));
    auto got = answer.get();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), commands::kExportAbandoned);
    running.wait();
    EXPECT_EQ(listing(), std::vector<std::string>{});
  }
}

}  // namespace
