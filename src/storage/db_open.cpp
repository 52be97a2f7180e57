// Opening a capture store: configuration, migration, retry on a busy file, recovery of an
// unusable one.
#include <fmt/format.h>
#include <sqlite3.h>

#include <thread>

#include "obs/log.h"
#include "obs/report.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/store_health.h"

namespace storage {

namespace {

constexpr int kOpenAttempts = 3;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);

void warn(std::string_view message) {
  obs::log(obs::Level::warning, "storage", message);
}

bool is_busy(const DbError& error) {
  return error.is_sqlite(SQLITE_BUSY) || error.is_sqlite(SQLITE_LOCKED);
}

bool is_unusable_file(const DbError& error) {
  return error.is_sqlite(SQLITE_CORRUPT) || error.is_sqlite(SQLITE_NOTADB);
}

// Sets the unusable store aside and puts a fresh one in its place, salvaging into it what can be
// read; the first error stays the answer when that fails, unless it failed for lack of room.
DbResult<Db::Handle> start_fresh(const std::filesystem::path& path, const OpenOptions& options,
                                 DbError failure) {
  warn(fmt::format("database at {} is unusable ({}); starting a fresh one", path.string(), failure.text()));
  if (auto recovered = set_aside_and_salvage(path, options.on_recovery_step); !recovered) {
    warn(recovered.error().text());
    return recovered.error().is_sqlite(SQLITE_FULL) ? recovered.error() : failure;
  }
  return Db::open_with_retry(path, options);
}

// The mark of a damaged store counts only while the store it was left for is still there.
bool marked_damaged(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(StoreHealth::mark_of(path), error)) return false;
  if (std::filesystem::exists(path, error)) return true;
  std::filesystem::remove(StoreHealth::mark_of(path), error);
  return false;
}

DbResult<Db::Handle> open_recovering(const std::filesystem::path& path, const OpenOptions& options) {
  if (auto finished = finish_pending_salvage(path, options.on_recovery_step); !finished)
    return finished.error();
  if (marked_damaged(path)) return start_fresh(path, options, StoreHealth::refusal());
  auto db = Db::open_with_retry(path, options);
  if (!db && is_unusable_file(db.error())) return start_fresh(path, options, db.error());
  return db;
}

}  // namespace

DbResult<Db::Handle> Db::open(const std::filesystem::path& path, const OpenOptions& options) {
  auto connection = Connection::open(path, kOpenFlags);
  if (!connection) return connection.error();
  if (auto set = connection->set_busy_timeout(options.busy_timeout); !set) return set.error();
  if (auto set = connection->exec("PRAGMA journal_mode = WAL"); !set) return set.error();
  // A commit has reached the disk when it returns, whatever the library was built with: callers
  // answer "stored" on it.
  if (auto set = connection->exec("PRAGMA synchronous = FULL"); !set) return set.error();
  if (auto set = connection->exec("PRAGMA foreign_keys = ON"); !set) return set.error();

  auto db = std::make_shared<Db>(Passkey{}, std::move(*connection), path, options.busy_timeout);
  {
    std::lock_guard lock(db->mutex_);
    if (auto migrated = migrate(db->connection_); !migrated) return migrated.error();
  }
  return db;
}

DbResult<Db::Handle> Db::open_with_retry(const std::filesystem::path& path, const OpenOptions& options) {
  for (int attempt = 1;; ++attempt) {
    auto db = open(path, options);
    if (db || attempt == kOpenAttempts || !is_busy(db.error())) return db;
    warn(fmt::format("database locked, retrying ({}/{})", attempt, kOpenAttempts));
    std::this_thread::sleep_for(options.retry_pause);
  }
}

DbResult<Db::Handle> Db::open_or_recover(const std::filesystem::path& path, const OpenOptions& options) {
  auto db = open_recovering(path, options);
  if (db) {
    (*db)->watch_health(path);
    return db;
  }

  const DbError& failure = db.error();
  warn(fmt::format("cannot open durable database ({})", failure.text()));
  if (is_reportable(failure)) {
    obs::capture_message("storage.open",
                         {{"error_type", "DbError"}, {"error_code", std::to_string(failure.code())}},
                         failure.text(), obs::Level::error);
  }
  return db;
}

void Db::watch_health(const std::filesystem::path& path) {
  auto health = std::make_shared<StoreHealth>(path);
  {
    std::lock_guard lock(mutex_);
    connection_.watch(health);
  }
  readers_.watch(health);
  check_ = std::make_unique<IntegrityCheck>(path, std::move(health));
}

DbResult<std::int64_t> Db::synchronous_level() {
  std::lock_guard lock(mutex_);
  auto query = connection_.prepare("PRAGMA synchronous");
  if (!query) return query.error();
  return query->single_int64();
}

DbResult<bool> Db::has_column(Connection& connection, std::string_view table, std::string_view column) {
  return storage::has_column(connection, table, column);
}

}  // namespace storage
