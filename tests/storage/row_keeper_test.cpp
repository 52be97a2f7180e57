// The recorders' rows when the store's disk refuses them for any reason, not only a full disk: what
// each SQLite answer means, rows held through a quota, an I/O error and a failed fsync and written in
// order once the disk takes them, a store that cannot be opened holding rows until it opens, and the
// rows a quit keeps in the runtime folder for the next start, taken back in order and once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/capture_store.h"
#include "storage/db.h"
#include "storage/held_rows_file.h"
#include "storage/row_keeper.h"
#include "support/faulty_vfs.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace storage;

constexpr const char* kBackend = "https://api.example.test";

// An interval, a key minute and a visit recorded at `ts`.
std::vector<RecordedRow> rows_at(std::int64_t ts) {
  return {ActivitySample{
              .ts = ts, .app_name = "Editor", .window_title = "notes " + std::to_string(ts), .duration_s = 1},
          KeystrokeBucket{.ts_bucket = ts - ts % 60, .count = 1},
          BrowserVisit{.ts = ts, .url = "https://example.test/" + std::to_string(ts), .duration_s = 1}};
}

// Every row of the three kinds recorded from `first` to `last`, each once, in the order recorded.
void expect_rows_once_in_order(const fs::path& store, std::int64_t first, std::int64_t last) {
  support::SqliteProbe probe(store);
  const auto count = last - first + 1;
  for (const std::string table : {"activity_sample", "browser_visit"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM " + table), count);
    EXPECT_EQ(probe.integer("SELECT MIN(ts) FROM " + table), first);
    EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM " + table + " a JOIN " + table +
                            " b ON b.id = a.id + 1 WHERE b.ts <> a.ts + 1"),
              0);
  }
  EXPECT_EQ(probe.integer("SELECT SUM(count) FROM keystroke_bucket"), count);
}

TEST(StoreWriteFailure, TellsTheCauseFromSQLitesAnswerAndTheSystemsErrno) {
  struct Case {
    int code;
    int error_number;
    std::optional<WriteFailure> failure;
  };
  const Case cases[] = {
      {SQLITE_FULL, 0, WriteFailure::no_room},  // ENOSPC from write(): SQLite keeps no errno
      {SQLITE_IOERR_WRITE, ENOSPC, WriteFailure::no_room},
      {SQLITE_IOERR_WRITE, EDQUOT, WriteFailure::quota},
      {SQLITE_IOERR_WRITE, EIO, WriteFailure::disk_error},
      {SQLITE_IOERR_FSYNC, ENOSPC, WriteFailure::no_room},  // a network file system at fsync
      {SQLITE_IOERR_FSYNC, EDQUOT, WriteFailure::quota},
      {SQLITE_IOERR_FSYNC, EIO, WriteFailure::disk_error},
      {SQLITE_IOERR_FSYNC, 0, WriteFailure::disk_error},
      {SQLITE_IOERR_TRUNCATE, EIO, WriteFailure::disk_error},
      {SQLITE_IOERR_SHMSIZE, 0, WriteFailure::no_room},  // the log's index could not grow
      {SQLITE_IOERR_SHMSIZE, EDQUOT, WriteFailure::quota},
      {SQLITE_IOERR_SHMSIZE, EIO, WriteFailure::disk_error},
      {SQLITE_IOERR_NOMEM, 0, std::nullopt},  // memory, not the disk
      {SQLITE_CANTOPEN, EDQUOT, WriteFailure::quota},
      {SQLITE_CANTOPEN, EIO, WriteFailure::disk_error},
      {SQLITE_CANTOPEN, EACCES, std::nullopt},
      {SQLITE_BUSY, ENOSPC, std::nullopt},  // an errno SQLite did not set for this answer
      {SQLITE_CORRUPT, 0, std::nullopt},
      {SQLITE_CONSTRAINT_UNIQUE, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << sqlite3_errstr(c.code) << " (" << c.code << "), errno "
                                    << c.error_number);
    EXPECT_EQ(write_failure(DbError::sqlite(c.code, std::nullopt, c.error_number)), c.failure);
  }
  EXPECT_EQ(write_failure(DbError::binding("wrong column type")), std::nullopt);
}

// A personal capture whose store's writes fail as the file system says.
struct FailingStore {
  support::FaultyVfs vfs;  // outlives the store's connections
  support::TempDir dir;
  util::FakeClock clock{1'700'000'000'000};
  std::shared_ptr<CaptureStore> captures = std::make_shared<CaptureStore>(
      dir.path(),
      auth::AuthState::load(dir.path() / "session.json", true, kBackend,
                            {.clock = &clock, .hosted_backend = [] { return false; }}),
      CaptureStoreOptions{.clock = &clock, .held_rows_dir = dir.path() / "runtime"});
  Capture capture;

  FailingStore() {
    auto current = captures->try_current();
    EXPECT_TRUE(current && *current);
    if (current && *current) capture = **current;
  }
  fs::path path() const { return capture.directory() / "data.db"; }
};

TEST(RowKeeper, AQuotaAnIOErrorAndAFailedFsyncHoldEveryKindOfRowUntilTheDiskTakesThem) {
  struct Case {
    const char* what;
    support::FaultyVfs::Fault where;
    int error_number;
    HoldCause cause;
  };
  for (const auto& c :
       {Case{"over quota", support::FaultyVfs::Fault::write, EDQUOT, HoldCause::quota},
        Case{"I/O error", support::FaultyVfs::Fault::write, EIO, HoldCause::disk_error},
        Case{"no room at fsync", support::FaultyVfs::Fault::sync, ENOSPC, HoldCause::no_room}}) {
    SCOPED_TRACE(c.what);
    FailingStore store;
    auto& keeper = *store.capture.keeper;
    ASSERT_TRUE(keeper.record(rows_at(1000)));
    store.vfs.fail(c.where, c.error_number);
    testing::internal::CaptureStderr();
    for (std::int64_t ts = 1001; ts <= 1010; ++ts) {
      auto recorded = keeper.record(rows_at(ts));
      ASSERT_TRUE(recorded) << recorded.error().text();
      EXPECT_EQ(*recorded, RowKeeper::Recorded::held);
    }
    EXPECT_GT(store.vfs.failures(), 0);
    EXPECT_EQ(keeper.held().rows, 30u);
    // The tray and the notice say the cause; the room to free only where the file system tells it.
    const auto problem = store.captures->problem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->cause, c.cause);
    EXPECT_EQ(problem->room_needed.has_value(), c.cause == HoldCause::no_room);
    // The browser extension's visits are refused with the cause, to be sent again.
    auto refused = keeper.record({rows_at(1011)[2]}, RowKeeper::OnFailure::refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(hold_cause(refused.error()), c.cause);
    EXPECT_FALSE(keeper.write_held());

    store.vfs.heal();
    ASSERT_TRUE(keeper.write_held());
    ASSERT_TRUE(keeper.record(rows_at(1011)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(keeper.held().rows, 0u);
    EXPECT_EQ(store.captures->problem(), std::nullopt);
    expect_rows_once_in_order(store.path(), 1000, 1011);
  }
}

// At a quit the store is tried once more: what it takes then is not kept for the next start.
TEST(RowKeeper, WhatTheStoreTakesAtTheQuitsLastTryIsNotKeptAgain) {
  FailingStore store;
  auto& keeper = *store.capture.keeper;
  ASSERT_TRUE(keeper.record(rows_at(1000)));
  store.vfs.fail(support::FaultyVfs::Fault::sync, EIO);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(keeper.record(rows_at(1001)));
  ASSERT_EQ(keeper.held().rows, 3u);
  store.vfs.heal();
  EXPECT_EQ(keeper.keep_for_next_start(), LostRows{});
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(held_rows_file_path(store.dir.path() / "runtime", store.capture.directory())));
  expect_rows_once_in_order(store.path(), 1000, 1001);
}

// Two starts of the same login: the first cannot open its store (over quota from the start) and
// quits with rows held; the second opens it and takes them back.
class HeldAtQuit : public ::testing::Test {
 protected:
  std::shared_ptr<CaptureStore> start(bool store_opens, fs::path runtime) {
    return std::make_shared<CaptureStore>(
        dir_.path(), auth_,
        CaptureStoreOptions{.clock = &clock_,
                            .open_db = [store_opens](const fs::path& path) -> DbResult<Db::Handle> {
                              if (!store_opens)
                                return DbError::sqlite(SQLITE_IOERR_WRITE, "disk I/O error", EDQUOT);
                              return Db::open(path);
                            },
                            .held_rows_dir = std::move(runtime)});
  }
  static Capture recording(CaptureStore& captures) {
    auto capture = captures.try_recording();
    EXPECT_TRUE(capture && *capture);
    return capture && *capture ? **capture : Capture{};
  }
  fs::path store() const { return dir_.path() / "captures" / "personal" / "data.db"; }
  fs::path runtime() const { return dir_.path() / "runtime"; }

  support::TempDir dir_;
  util::FakeClock clock_{1'700'000'000'000};
  std::shared_ptr<auth::AuthState> auth_ =
      auth::AuthState::load(dir_.path() / "session.json", true, kBackend,
                            {.clock = &clock_, .hosted_backend = [] { return false; }});
};

TEST_F(HeldAtQuit, AStoreThatCannotBeOpenedHoldsRowsWhichTheNextStartWritesFirstInOrderAndOnce) {
  testing::internal::CaptureStderr();
  {
    auto captures = start(false, runtime());
    EXPECT_FALSE(captures->try_current()) << "the store is not there for readers";
    const auto capture = recording(*captures);
    ASSERT_EQ(capture.db, nullptr);
    for (std::int64_t ts = 1000; ts < 1005; ++ts) {
      auto recorded = capture.keeper->record(rows_at(ts));
      ASSERT_TRUE(recorded);
      EXPECT_EQ(*recorded, RowKeeper::Recorded::held);
    }
    EXPECT_EQ(captures->problem(), (StorageProblem{.cause = HoldCause::quota}));
    captures->keep_held_for_next_start();
    captures->keep_held_for_next_start();  // a second end step keeps what the first kept
  }
  const auto file = held_rows_file_path(runtime(), store().parent_path());
  ASSERT_TRUE(fs::exists(file));
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ((fs::status(runtime()).permissions() & fs::perms::all), fs::perms::owner_all);

  auto captures = start(true, runtime());
  const auto capture = recording(*captures);
  ASSERT_NE(capture.db, nullptr);
  EXPECT_EQ(capture.keeper->held().rows, 15u);
  EXPECT_TRUE(fs::exists(file)) << "kept until its rows are written";
  ASSERT_TRUE(capture.keeper->record(rows_at(1005)));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(captures->lost_at_last_quit(), std::nullopt);
  expect_rows_once_in_order(store(), 1000, 1005);
}

// A held row whose commit landed though its answer was lost (a failed fsync or log index after the
// commit reached the file, a kill before the kept file was removed) comes again: it adds nothing,
// and a key minute's presses are not added twice.
TEST_F(HeldAtQuit, HeldRowsWrittenAgainAfterTheyLandedAddNothing) {
  testing::internal::CaptureStderr();
  {
    auto captures = start(false, runtime());
    const auto capture = recording(*captures);
    for (std::int64_t ts = 1000; ts < 1003; ++ts) ASSERT_TRUE(capture.keeper->record(rows_at(ts)));
    captures->keep_held_for_next_start();
  }
  const auto file = held_rows_file_path(runtime(), store().parent_path());
  const auto copy = dir_.path() / "kept-copy.json";
  ASSERT_TRUE(fs::copy_file(file, copy));
  for (int start_count = 0; start_count < 2; ++start_count) {
    SCOPED_TRACE(start_count == 0 ? "the rows land" : "the same rows again");
    if (start_count == 1) fs::copy_file(copy, file);
    auto captures = start(true, runtime());
    const auto capture = recording(*captures);
    ASSERT_EQ(capture.keeper->held().rows, 9u);
    auto written = capture.keeper->write_held();
    EXPECT_TRUE(written) << written.error().text();
    EXPECT_EQ(capture.keeper->held().rows, 0u);
    expect_rows_once_in_order(store(), 1000, 1002);
  }
  testing::internal::GetCapturedStderr();
}

// Rows dropped past the bound while held, and rows a quit had nowhere to keep, are told at the next
// start with the span of time they covered.
TEST_F(HeldAtQuit, WhatCouldNotBeKeptIsToldAtTheNextStart) {
  const auto file = runtime() / "held.json";
  testing::internal::CaptureStderr();
  {
    RowKeeper keeper(file, /*max_rows=*/4);
    for (std::int64_t ts = 1000; ts < 1002; ++ts) ASSERT_TRUE(keeper.record(rows_at(ts)));
    // The oldest two of six rows went past the bound: the interval and key minute of 1000.
    const LostRows dropped{.rows = 2, .from = 960, .to = 1020};
    EXPECT_EQ(keeper.keep_for_next_start(), dropped);
    RowKeeper next(file);
    EXPECT_EQ(next.take_back(), dropped);
    EXPECT_EQ(next.held().rows, 4u);
  }
  {
    RowKeeper nowhere;
    ASSERT_TRUE(nowhere.record(rows_at(2000)));
    EXPECT_EQ(nowhere.keep_for_next_start(), (LostRows{.rows = 3, .from = 1980, .to = 2040}));
  }
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("3 rows held at the quit are lost: there is no runtime folder to keep them in"),
            std::string::npos)
      << log;

  // Through the capture store, for the next start's page; a kept file that cannot be read is set
  // aside, and what it held counts as lost, how much not known.
  const auto kept = held_rows_file_path(runtime(), store().parent_path());
  const LostRows told{.rows = 2, .from = 960, .to = 1020};
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "unreadable");
    ASSERT_TRUE(write_held_rows_file(kept, HeldRowsFile{.lost = told}));
    if (!readable) fs::resize_file(kept, fs::file_size(kept) / 2);
    auto captures = start(true, runtime());
    testing::internal::CaptureStderr();
    (void)recording(*captures);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(captures->lost_at_last_quit(), readable ? told : LostRows{});
    EXPECT_FALSE(fs::exists(kept));
  }
}

}  // namespace
