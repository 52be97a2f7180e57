// An export killed midway leaves its temporary file in the person's folder; the next start removes
// it, and nothing that is not provably that export's.
#include "commands/export_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>

#include "commands/export_files.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a JSON export of `store` into `out` in a child process and kills it with SIGKILL after its
// first page; answers the child's pid.
pid_t export_killed_midway(const fs::path& app_data, const fs::path& store, const fs::path& out) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    auto db = storage::Db::open(store);
    if (!db) _exit(2);
    commands::ExportJournal journal(app_data, out.string());
    (void)commands::write_json_export(**db, out.string(), 0, std::numeric_limits<std::int64_t>::max(),
                                      {.temp_tag = journal.tag(), .after_page = [&] {
                                         (void)!::write(ready[1], "x", 1);
                                         for (;;) ::pause();
                                       }});
    _exit(3);
  }
  ::close(ready[1]);
  char byte = 0;
  const bool paused = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return paused ? child : -1;
}

TEST(ExportLeftovers, AStartRemovesTheHiddenFileOfAnExportKilledMidwayAndNothingElse) {
  support::TempDir dir;
  const auto app_data = dir.path() / "profile";
  const auto out = dir.path() / "export";
  fs::create_directories(app_data);
  fs::create_directories(out);
  const auto store = dir.path() / "data.db";
  {
    auto db = storage::Db::open(store);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->insert_activity_sample({.ts = 10, .app_name = "Editor", .duration_s = 5}));
  }
  const pid_t child = export_killed_midway(app_data, store, out);
  ASSERT_GT(child, 0) << "the export never reached its first page";
  const auto notes = names_in(app_data / "exports-under-way");
  ASSERT_EQ(notes.size(), 1u);
  const std::string& tag = notes[0];
  ASSERT_TRUE(tag.starts_with(std::to_string(child) + "-")) << tag;
  const std::string killed_temp = ".orvalune_export.json." + tag + ".tmp";
  ASSERT_EQ(names_in(out), std::vector<std::string>{killed_temp}) << "the file in progress is hidden";

  // The person's own files, however alike, and the files of an export of this process under way.
  const std::vector<std::string> kept{
      "orvalune_export.json", "orvalune_export.json.tmp", ".orvalune_export.json." + tag + "0.tmp",
      killed_temp + ".old",   "." + tag + ".tmp",         "notes.txt"};
  for (const auto& name : kept) ASSERT_TRUE(util::write_file_atomic(out / name, "mine"));
  commands::ExportJournal live(app_data, out.string());
  const auto live_temp = "." + std::string("activity_sample.csv.") + live.tag() + ".tmp";
  ASSERT_TRUE(util::write_file_atomic(out / live_temp, "in progress"));

  commands::remove_export_leftovers(app_data);
  auto expected = kept;
  expected.push_back(live_temp);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(out), expected);
  EXPECT_EQ(names_in(app_data / "exports-under-way"), std::vector<std::string>{live.tag()});
}

// One process holds the profile: at start a note is a leftover whatever process its tag names,
// one that runs now (after a restart, often another program, or this one) included.
TEST(ExportLeftovers, EveryNoteFoundAtStartIsALeftoverWhateverProcessItNames) {
  support::TempDir dir;
  const auto app_data = dir.path() / "profile";
  const auto out = dir.path() / "export";
  fs::create_directories(app_data / "exports-under-way");
  fs::create_directories(out);
  const pid_t live = ::fork();
  if (live == 0) {
    for (;;) ::pause();
  }
  ASSERT_GT(live, 0);
  const std::string tags[] = {std::to_string(live) + "-1", std::to_string(::getpid()) + "-999999"};
  for (const auto& tag : tags) {
    ASSERT_TRUE(util::write_file_atomic(app_data / "exports-under-way" / tag, out.string()));
    ASSERT_TRUE(util::write_file_atomic(out / (".screenshot.csv." + tag + ".tmp"), "left over"));
  }
  commands::remove_export_leftovers(app_data);
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  EXPECT_EQ(names_in(out), std::vector<std::string>{});
  EXPECT_TRUE(names_in(app_data / "exports-under-way").empty());
}

// What is not a regular file among the notes is skipped without waiting on it (a FIFO would block
// an ordinary open until a writer came) and without following it; the notes after it are read.
TEST(ExportLeftovers, AFifoAFolderOrALinkAmongTheNotesIsSkipped) {
  support::TempDir dir;
  const auto app_data = dir.path() / "profile";
  const auto notes = app_data / "exports-under-way";
  const auto out = dir.path() / "export";
  fs::create_directories(notes);
  fs::create_directories(out);
  // Tags of a process that has ended, so that any pass takes them for leftovers.
  const pid_t ended = ::fork();
  if (ended == 0) _exit(0);
  ::waitpid(ended, nullptr, 0);
  const auto tag = [&](int n) { return std::to_string(ended) + "-" + std::to_string(n); };
  ASSERT_EQ(::mkfifo((notes / tag(1)).c_str(), 0600), 0);
  fs::create_directory(notes / tag(2));
  ASSERT_TRUE(util::write_file_atomic(dir.path() / "elsewhere", out.string()));
  fs::create_symlink(dir.path() / "elsewhere", notes / tag(3));
  ASSERT_TRUE(util::write_file_atomic(notes / tag(4), out.string()));
  std::vector<std::string> temps;
  for (int n = 1; n <= 4; ++n) {
    temps.push_back(".screenshot.csv." + tag(n) + ".tmp");
    ASSERT_TRUE(util::write_file_atomic(out / temps.back(), "left over"));
  }

  auto pass = std::async(std::launch::async, [&] { commands::remove_export_leftovers(app_data); });
  if (pass.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the pass waits on the FIFO";
    ::close(::open((notes / tag(1)).c_str(), O_WRONLY | O_NONBLOCK));  // an empty note lets it go on
  }
  pass.wait();
  EXPECT_EQ(names_in(out), (std::vector<std::string>{temps[0], temps[1], temps[2]}));
  EXPECT_EQ(names_in(notes), (std::vector<std::string>{tag(1), tag(2), tag(3)}));
  EXPECT_EQ(*util::read_file(dir.path() / "elsewhere"), out.string());
}

}  // namespace
