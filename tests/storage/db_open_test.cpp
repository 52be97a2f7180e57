#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "storage/db.h"
#include "storage/schema.h"
#include "storage/sidecar.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"
#include "util/clock.h"

namespace {

using storage::Db;
using support::SqliteProbe;
namespace fs = std::filesystem;

// The first schema, as stores written by the first releases have it, with a few rows.
constexpr const char* kFirstSchemaWithRows = R"sql(
CREATE TABLE activity_sample (id INTEGER PRIMARY KEY, ts INTEGER NOT NULL, app_name TEXT NOT NULL,
  window_title TEXT, pid INTEGER, duration_s INTEGER NOT NULL);
CREATE INDEX idx_activity_ts ON activity_sample(ts);
CREATE TABLE keystroke_bucket (id INTEGER PRIMARY KEY, ts_bucket INTEGER NOT NULL, count INTEGER NOT NULL);
CREATE UNIQUE INDEX idx_keystroke_bucket ON keystroke_bucket(ts_bucket);
CREATE TABLE screenshot (id INTEGER PRIMARY KEY, ts INTEGER NOT NULL, file_path TEXT NOT NULL,
  display_id INTEGER, width INTEGER, height INTEGER);
CREATE INDEX idx_screenshot_ts ON screenshot(ts);
CREATE TABLE browser_visit (id INTEGER PRIMARY KEY, ts INTEGER NOT NULL, url TEXT NOT NULL,
  page_title TEXT, browser TEXT, duration_s INTEGER NOT NULL);
CREATE INDEX idx_browser_visit_ts ON browser_visit(ts);
INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s)
  VALUES (100, 'Editor', 'main.cpp', 42, 60), (160, 'Terminal', NULL, NULL, 30);
INSERT INTO keystroke_bucket (ts_bucket, count) VALUES (60, 12), (120, 3);
INSERT INTO screenshot (ts, file_path) VALUES (100, '/shots/a.webp');
INSERT INTO browser_visit (ts, url, duration_s) VALUES (100, 'https://example.org', 10);
)sql";

// What the second release added on top of the first schema, with upload keys already given.
constexpr const char* kSecondStep = R"sql(
ALTER TABLE activity_sample ADD COLUMN client_uuid TEXT;
ALTER TABLE activity_sample ADD COLUMN synced INTEGER NOT NULL DEFAULT 0;
ALTER TABLE activity_sample ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE keystroke_bucket ADD COLUMN client_uuid TEXT;
ALTER TABLE keystroke_bucket ADD COLUMN synced INTEGER NOT NULL DEFAULT 0;
ALTER TABLE keystroke_bucket ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE screenshot ADD COLUMN client_uuid TEXT;
ALTER TABLE screenshot ADD COLUMN synced INTEGER NOT NULL DEFAULT 0;
ALTER TABLE screenshot ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE browser_visit ADD COLUMN client_uuid TEXT;
ALTER TABLE browser_visit ADD COLUMN synced INTEGER NOT NULL DEFAULT 0;
ALTER TABLE browser_visit ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
UPDATE activity_sample SET client_uuid = 'uuid-a' || id, synced = 1, updated_at = 5;
UPDATE keystroke_bucket SET client_uuid = 'uuid-k' || id, updated_at = 5;
UPDATE screenshot SET client_uuid = 'uuid-s' || id, updated_at = 5;
UPDATE browser_visit SET client_uuid = 'uuid-b' || id, updated_at = 5;
)sql";

const std::vector<std::string> kAllIndexes = {"idx_activity_sample_client_uuid",
                                              "idx_activity_sample_pending",
                                              "idx_activity_ts",
                                              "idx_activity_ts_covering",
                                              "idx_browser_visit_client_uuid",
                                              "idx_browser_visit_pending",
                                              "idx_browser_visit_ts",
                                              "idx_keystroke_bucket",
                                              "idx_keystroke_bucket_client_uuid",
                                              "idx_keystroke_bucket_pending",
                                              "idx_screenshot_client_uuid",
                                              "idx_screenshot_pending",
                                              "idx_screenshot_ts"};

std::vector<std::string> indexes(SqliteProbe& probe) {
  return probe.texts(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name");
}

std::vector<std::string> columns(SqliteProbe& probe, const std::string& table) {
  return probe.texts("SELECT name FROM pragma_table_info('" + table + "')");
}

class DbOpen : public ::testing::Test {
 protected:
  fs::path path() const { return dir_.path() / "data.db"; }
  support::TempDir dir_;
};

TEST_F(DbOpen, NewFileGetsTheWholeSchemaInWalMode) {
  auto db = Db::open(path());
  ASSERT_TRUE(db) << db.error().text();
  SqliteProbe probe(path());
  EXPECT_EQ(probe.texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"activity_sample", "browser_visit", "keystroke_addition",
                                      "keystroke_bucket", "screenshot"}));
  EXPECT_EQ(indexes(probe), kAllIndexes);
  EXPECT_EQ(columns(probe, "screenshot"),
            (std::vector<std::string>{"id", "ts", "file_path", "display_id", "width", "height", "client_uuid",
                                      "synced", "updated_at", "sync_attempts", "sync_dead"}));
  EXPECT_EQ(probe.integer("PRAGMA user_version"), storage::kSchemaVersion);
  EXPECT_EQ(probe.texts("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(DbOpen, OldStoresWithRowsAreUpgradedAndEveryRowBecomesPending) {
  // A first-release store, the same tables left at version 0, and a negative version: all take
  // the whole ladder.
  for (const char* version : {"1", "0", "-4"}) {
    SCOPED_TRACE(version);
    fs::remove_all(dir_.path() / "data.db");
    {
      SqliteProbe old(path());
      old.exec(kFirstSchemaWithRows);
      old.exec(std::string("PRAGMA user_version = ") + version);
    }
    auto before = util::now_unix();
    auto db = Db::open(path());
    ASSERT_TRUE(db) << db.error().text();
    auto after = util::now_unix();

    SqliteProbe probe(path());
    EXPECT_EQ(indexes(probe), kAllIndexes);
    EXPECT_EQ(probe.integer("PRAGMA user_version"), storage::kSchemaVersion);
    std::set<std::string> uuids;
    for (const auto& table : support::kRowTables) {
      for (const auto& uuid : probe.texts("SELECT client_uuid FROM " + table)) {
        EXPECT_EQ(uuid.size(), 36u);
        EXPECT_TRUE(uuids.insert(uuid).second) << "repeated " << uuid;
      }
      EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM " + table + " WHERE synced <> 0"), 0);
      EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM " + table + " WHERE updated_at < " +
                              std::to_string(before) + " OR updated_at > " + std::to_string(after)),
                0);
    }
    EXPECT_EQ(uuids.size(), 6u);
    EXPECT_EQ(*(*db)->pending_count(), 6);
  }
}

TEST_F(DbOpen, SecondVersionGainsOnlyTheDeadLetterColumns) {
  {
    SqliteProbe old(path());
    old.exec(kFirstSchemaWithRows);
    old.exec(kSecondStep);
    old.exec("PRAGMA user_version = 2");
  }
  ASSERT_TRUE(Db::open(path()));
  SqliteProbe probe(path());
  EXPECT_EQ(probe.texts(
                "SELECT client_uuid || ':' || updated_at || ':' || synced FROM activity_sample ORDER BY id"),
            (std::vector<std::string>{"uuid-a1:5:1", "uuid-a2:5:1"}));
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM pragma_table_info('screenshot') "
                          "WHERE name IN ('sync_attempts', 'sync_dead')"),
            2);
  // Step-2 indexes are not created again at version 2; the covering index is new.
  EXPECT_EQ(indexes(probe).size(), 5u);
  EXPECT_EQ(probe.integer("PRAGMA user_version"), storage::kSchemaVersion);
}

// Everything but the indexes: each table's definition and every row, in id order.
std::vector<std::string> tables_and_rows(SqliteProbe& probe) {
  auto out = probe.texts("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (const auto& table : support::kRowTables) {
    auto rows = probe.texts("SELECT json_array(*) FROM (SELECT * FROM " + table + " ORDER BY id)");
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

TEST_F(DbOpen, ThirdVersionGainsTheCoveringIndexAndNothingElse) {
  {
    SqliteProbe old(path());
    ASSERT_TRUE(storage::migrate(old.connection(), 3));  // as the build before it left stores
    old.exec(
        "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid) "
        "VALUES (100, 'Editor', 'main.cpp', 42, 60, 'a'), (100, 'Chat', NULL, NULL, 5, 'b')");
  }
  std::vector<std::string> before;
  {
    SqliteProbe old(path());
    EXPECT_EQ(old.integer("PRAGMA user_version"), 3);
    before = tables_and_rows(old);
  }
  SqliteProbe probe(path());
  ASSERT_TRUE(storage::migrate(probe.connection(), 4));
  EXPECT_EQ(probe.integer("PRAGMA user_version"), 4);
  EXPECT_EQ(indexes(probe), kAllIndexes);
  EXPECT_EQ(tables_and_rows(probe), before);
  // A range of spans is read from the index alone.
  auto plan = probe.connection().prepare(
      "EXPLAIN QUERY PLAN SELECT ts, app_name, duration_s FROM activity_sample "
      "WHERE ts >= 0 AND ts < 200 ORDER BY ts");
  ASSERT_TRUE(plan);
  auto row = plan->step();
  ASSERT_TRUE(row && *row);
  const std::string detail(plan->column_text(3));
  EXPECT_NE(detail.find("COVERING INDEX idx_activity_ts_covering"), std::string::npos) << detail;
}

TEST_F(DbOpen, OlderBuildOpensAMigratedStoreAndLeavesItAsItIs) {
  {
    auto db = Db::open(path());
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->insert_activity_sample({.ts = 100, .app_name = "Editor", .duration_s = 60}));
  }
  std::vector<std::string> before;
  {
    SqliteProbe probe(path());
    before = tables_and_rows(probe);
    // The previous build's ladder: it stops at version 3 and finds nothing to do.
    ASSERT_TRUE(storage::migrate(probe.connection(), 3));
  }
  SqliteProbe probe(path());
  EXPECT_EQ(probe.integer("PRAGMA user_version"), storage::kSchemaVersion);
  EXPECT_EQ(indexes(probe), kAllIndexes);
  EXPECT_EQ(tables_and_rows(probe), before);
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM activity_sample WHERE ts >= 0 AND ts < 200"), 1);
}

TEST_F(DbOpen, StoreOfANewerVersionIsLeftAsItIs) {
  {
    SqliteProbe old(path());
    old.exec(kFirstSchemaWithRows);
    old.exec("PRAGMA user_version = 7");
  }
  ASSERT_TRUE(Db::open(path()));
  SqliteProbe probe(path());
  EXPECT_EQ(probe.integer("PRAGMA user_version"), 7);
  EXPECT_EQ(columns(probe, "activity_sample").size(), 6u);
}

TEST_F(DbOpen, InterruptedUpgradeFinishesOnlyWhatIsMissing) {
  {
    SqliteProbe old(path());
    old.exec(kFirstSchemaWithRows);
    old.exec("ALTER TABLE activity_sample ADD COLUMN client_uuid TEXT");
    old.exec("UPDATE activity_sample SET client_uuid = 'kept' WHERE id = 1");
    old.exec("PRAGMA user_version = 1");
  }
  ASSERT_TRUE(Db::open(path()));
  SqliteProbe probe(path());
  auto uuids = probe.texts("SELECT client_uuid FROM activity_sample ORDER BY id");
  ASSERT_EQ(uuids.size(), 2u);
  EXPECT_EQ(uuids[0], "kept");
  EXPECT_EQ(uuids[1].size(), 36u);
  EXPECT_EQ(indexes(probe), kAllIndexes);
}

TEST_F(DbOpen, FailedUpgradeLeavesTheOldSchemaWhole) {
  {
    SqliteProbe old(path());
    old.exec(kFirstSchemaWithRows);
    // A view cannot gain columns: the ladder fails at its last table, after changing the others.
    old.exec("DROP TABLE browser_visit");
    old.exec("CREATE VIEW browser_visit AS SELECT id, ts, app_name AS url FROM activity_sample");
    old.exec("PRAGMA user_version = 1");
  }
  auto db = Db::open(path());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind(), storage::DbError::Kind::sqlite);
  SqliteProbe probe(path());
  EXPECT_EQ(columns(probe, "activity_sample").size(), 6u);
  EXPECT_EQ(indexes(probe).size(), 3u);
  EXPECT_EQ(probe.integer("PRAGMA user_version"), 1);
}

TEST_F(DbOpen, LockedStoreIsTriedThreeTimesThenGivenUp) {
  ASSERT_TRUE(Db::open(path()));
  SqliteProbe holder(path());
  holder.exec("BEGIN IMMEDIATE");

  testing::internal::CaptureStderr();
  auto db = Db::open_or_recover(
      path(), {.busy_timeout = std::chrono::milliseconds(50), .retry_pause = std::chrono::milliseconds(10)});
  auto log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(db);
  EXPECT_TRUE(db.error().is_sqlite(SQLITE_BUSY));
  EXPECT_EQ(log,
            "[storage] database locked, retrying (1/3)\n"
            "[storage] database locked, retrying (2/3)\n"
            "[storage] cannot open durable database (database is locked)\n");
  holder.exec("ROLLBACK");
}

TEST_F(DbOpen, LockedStoreOpensOnceTheLockIsReleased) {
  ASSERT_TRUE(Db::open(path()));
  SqliteProbe holder(path());
  holder.exec("BEGIN IMMEDIATE");
  // Held well past the first attempt, however late it starts on a busy machine, and let go well
  // before the pause ends.
  std::jthread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    holder.exec("COMMIT");
  });

  testing::internal::CaptureStderr();
  // The first attempt gives up after 100 ms; the pause outlasts the lock.
  auto db = Db::open_with_retry(path(), {.busy_timeout = std::chrono::milliseconds(100),
                                         .retry_pause = std::chrono::milliseconds(2000)});
  auto log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_EQ(log, "[storage] database locked, retrying (1/3)\n");
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& path) {
  auto bytes = util::read_file(path);
  return bytes ? *bytes : "<missing>";
}

TEST_F(DbOpen, UnusableFileIsMovedAsideWithItsSideFiles) {
  support::TempDir scratch;
  std::string damaged_store;
  {
    // A real store whose schema page is overwritten: SQLite calls it malformed, not foreign.
    auto good = scratch.path() / "good.db";
    ASSERT_TRUE(Db::open(good));
    damaged_store = read_bytes(good);
    std::fill(damaged_store.begin() + 100, damaged_store.begin() + 4096, '\xff');
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  for (const auto& c :
       {Case{"text file", "these are not the bytes of a database\n", "file is not a database"},
        Case{"damaged schema", damaged_store, "database disk image is malformed"}}) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
    write(path(), c.bytes);
    write(storage::sidecar(path(), "-wal"), "old wal");
    // SQLite deletes side files that hold nothing when the failed connection closes; a
    // directory in place of "-shm" keeps them out of its reach, so the move itself shows.
    fs::create_directory(storage::sidecar(path(), "-shm"));
    write(storage::sidecar(path(), "-shm") / "marker", "old shm");
    // Earlier set-aside files keep their names, and so does the side file of one.
    write(storage::sidecar(path(), ".corrupt"), "left by an earlier recovery");
    write(storage::sidecar(path(), ".corrupt.1-wal"), "wal of one left earlier");

    testing::internal::CaptureStderr();
    auto db = Db::open_or_recover(path());
    auto log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(db) << db.error().text();

    EXPECT_EQ(read_bytes(storage::sidecar(path(), ".corrupt")), "left by an earlier recovery");
    EXPECT_EQ(read_bytes(storage::sidecar(path(), ".corrupt.1-wal")), "wal of one left earlier");
    auto moved = storage::sidecar(path(), ".corrupt.2");
    EXPECT_EQ(read_bytes(moved), c.bytes);
    EXPECT_EQ(read_bytes(storage::sidecar(moved, "-wal")), "old wal");
    EXPECT_EQ(read_bytes(storage::sidecar(moved, "-shm") / "marker"), "old shm");
    EXPECT_EQ(log, "[storage] database at " + path().string() + " is unusable (" + c.error +
                       "); starting a fresh one\n[storage] moved unusable database to " + moved.string() +
                       "\n[storage] salvaged the damaged database " + moved.string() +
                       ": 0 rows recovered, an unknown number of rows lost\n");
    EXPECT_EQ(*(*db)->pending_count(), 0);
    EXPECT_TRUE((*db)->insert_activity_sample({.ts = 1, .app_name = "Editor", .duration_s = 1}));
    SqliteProbe probe(path());
    EXPECT_EQ(probe.integer("PRAGMA user_version"), storage::kSchemaVersion);
  }
}

TEST_F(DbOpen, OtherFailuresAreNeitherRetriedNorRecovered) {
  struct Case {
    const char* name;
    fs::path path;
    const char* log;
  };
  using namespace std::string_literals;
  for (const auto& c : {Case{"missing directory", dir_.path() / "absent" / "data.db",
                             "[storage] cannot open durable database (unable to open database file)\n"},
                        Case{"NUL in path", dir_.path() / "da\0ta.db"s,
                             "[storage] cannot open durable database (path holds a NUL byte at position "}}) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    auto db = Db::open_or_recover(c.path);
    auto log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(db);
    EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST(Sidecar, AppendsSuffixToTheLastComponent) {
  EXPECT_EQ(storage::sidecar("data.db", "-wal"), fs::path("data.db-wal"));
  EXPECT_EQ(storage::sidecar("data.db.corrupt", "-shm"), fs::path("data.db.corrupt-shm"));
  EXPECT_EQ(storage::sidecar("/c/p/data.db", ".corrupt"), fs::path("/c/p/data.db.corrupt"));
}

}  // namespace
