// Damage inside a store that still opens: a page of a table overwritten, as a failing disk or a
// stray write would leave it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "storage/db.h"
#include "storage/integrity_check.h"
#include "storage/sidecar.h"
#include "storage/store_health.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

using storage::Db;
using storage::StoreHealth;
namespace fs = std::filesystem;

constexpr const char* kMalformed = "database disk image is malformed";

class DbDamage : public ::testing::Test {
 protected:
  fs::path path() const { return dir_.path() / "data.db"; }

  // A store with enough activity rows to span many pages, whose activity table's root page is then
  // overwritten; the schema stays readable, so the store opens.
  void make_damaged_store() {
    std::int64_t root_page = 0, page_size = 0;
    {
      auto db = Db::open(path());
      ASSERT_TRUE(db) << db.error().text();
      for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE((*db)->insert_activity_sample(
            {.ts = i, .app_name = "Editor", .window_title = std::string(200, 'x'), .duration_s = 1}));
      }
      support::SqliteProbe probe(path());
      probe.exec("PRAGMA wal_checkpoint(TRUNCATE)");
      root_page = probe.integer("SELECT rootpage FROM sqlite_master WHERE name = 'activity_sample'");
      page_size = probe.integer("PRAGMA page_size");
    }
    std::fstream file(path(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((root_page - 1) * page_size);
    const std::string garbage(static_cast<std::size_t>(page_size), '\xff');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
  }

  support::TempDir dir_;
};

TEST_F(DbDamage, DamageSeenByAStatementStopsTheStoreAndIsSetAsideAtTheNextStart) {
  make_damaged_store();
  const auto damaged_bytes = util::read_file(path());
  ASSERT_TRUE(damaged_bytes);
  testing::internal::CaptureStderr();
  {
    auto db = Db::open_or_recover(path());
    ASSERT_TRUE(db) << db.error().text();
    const auto read = (*db)->activity_between(0, 1000);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text(), kMalformed);
    // The rest of the store is refused too: nothing more is written into a damaged file.
    const auto added = (*db)->add_keystrokes(60, 3);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().text(), kMalformed);
    EXPECT_FALSE((*db)->insert_browser_visit({.ts = 1, .url = "https://e.test", .duration_s = 1}));
  }  // closes the store and stops its check
  const auto first_run = testing::internal::GetCapturedStderr();
  EXPECT_NE(first_run.find("[storage] database at " + path().string() + " is damaged ("), std::string::npos)
      << first_run;
  EXPECT_TRUE(fs::exists(StoreHealth::mark_of(path())));

  testing::internal::CaptureStderr();
  auto db = Db::open_or_recover(path());
  const auto log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_NE(log.find("is unusable (database disk image is malformed); starting a fresh one"),
            std::string::npos)
      << log;
  const auto moved = storage::sidecar(path(), ".corrupt");
  ASSERT_TRUE(fs::exists(moved));
  EXPECT_EQ(fs::file_size(moved), damaged_bytes->size());
  EXPECT_FALSE(fs::exists(StoreHealth::mark_of(path())));
  EXPECT_EQ(*(*db)->pending_count(), 0);
  EXPECT_TRUE((*db)->insert_activity_sample({.ts = 1, .app_name = "Editor", .duration_s = 1}));
}

TEST_F(DbDamage, QuickCheckFindsDamageNoStatementHasRead) {
  ASSERT_TRUE(Db::open(path()));
  auto healthy = std::make_shared<StoreHealth>(path());
  ASSERT_TRUE(storage::run_quick_check(path(), healthy));
  EXPECT_FALSE(healthy->damaged());

  make_damaged_store();
  auto health = std::make_shared<StoreHealth>(path());
  testing::internal::CaptureStderr();
  const auto checked = storage::run_quick_check(path(), health);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(checked) << checked.error().text();
  EXPECT_TRUE(health->damaged());
  EXPECT_TRUE(fs::exists(StoreHealth::mark_of(path())));
}

// The background check waits a little after the start, then still finds the damage; a store closed
// while it waits does not wait for it.
TEST_F(DbDamage, BackgroundCheckRunsAfterItsDelayAndAClosedStoreEndsTheWait) {
  make_damaged_store();
  auto health = std::make_shared<StoreHealth>(path());
  testing::internal::CaptureStderr();
  {
    storage::IntegrityCheck check(path(), health, std::chrono::milliseconds(50));
    for (int waited = 0; waited < 500 && !health->damaged(); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(health->damaged());

  const auto closing = std::chrono::steady_clock::now();
  { storage::IntegrityCheck waiting(path(), std::make_shared<StoreHealth>(path()), std::chrono::hours(1)); }
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
}

TEST_F(DbDamage, AMarkWithoutItsStoreIsForgotten) {
  ASSERT_TRUE(util::write_file_atomic(StoreHealth::mark_of(path()), "left behind"));
  auto db = Db::open_or_recover(path());
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_FALSE(fs::exists(StoreHealth::mark_of(path())));
  EXPECT_FALSE(fs::exists(storage::sidecar(path(), ".corrupt")));
}

}  // namespace
