// Opening a capture store: configuration, migration, retry on a busy file, recovery of an
// unusable one.
#include <fmt/format.h>
#include <sqlite3.h>

#include <system_error>
#include <thread>

#include "obs/log.h"
#include "obs/report.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/sidecar.h"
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

// Moves "-wal" and "-shm" along with the damaged file; what cannot be moved is deleted.
void move_side_files(const std::filesystem::path& path, const std::filesystem::path& moved) {
  for (std::string_view suffix : {"-wal", "-shm"}) {
    auto side = sidecar(path, suffix);
    std::error_code error;
    if (!std::filesystem::exists(side, error)) continue;
    std::filesystem::rename(side, sidecar(moved, suffix), error);
    if (!error) continue;
    std::filesystem::remove(side, error);
    if (error) warn(fmt::format("stale {} left behind: {}", side.string(), error.message()));
  }
}

// Brings back into the fresh store what can still be read of the damaged one, which stays as it is.
void salvage(Db& db, const std::filesystem::path& damaged) {
  auto count = db.salvage_from(damaged);
  if (!count) {
    warn(fmt::format("could not salvage rows from {} ({}); the fresh database stays empty", damaged.string(),
                     count.error().text()));
    return;
  }
  const auto lost = count->lost ? std::to_string(*count->lost) : std::string("an unknown number of");
  const auto summary = fmt::format("{} rows recovered, {} rows lost", count->recovered, lost);
  warn(fmt::format("salvaged the damaged database {}: {}", damaged.string(), summary));
  obs::capture_message("storage.salvaged",
                       {{"recovered", std::to_string(count->recovered)},
                        {"lost", count->lost ? std::to_string(*count->lost) : "unknown"}},
                       summary, obs::Level::warning);
}

// Moves the unusable store aside and opens a fresh one, salvaging into it what can be read; the first error
// stays the answer when the file cannot be moved.
DbResult<Db::Handle> start_fresh(const std::filesystem::path& path, const OpenOptions& options,
                                 DbError failure) {
  warn(fmt::format("database at {} is unusable ({}); starting a fresh one", path.string(), failure.text()));
  auto moved = sidecar(path, ".corrupt");
  std::error_code error;
  std::filesystem::rename(path, moved, error);
  if (error) {
    warn(fmt::format("could not move {} aside: {}", path.string(), error.message()));
    return failure;
  }
  warn(fmt::format("moved unusable database to {}", moved.string()));
  move_side_files(path, moved);
  std::filesystem::remove(StoreHealth::mark_of(path), error);
  auto db = Db::open_with_retry(path, options);
  if (db) salvage(**db, moved);
  return db;
}

// The mark of a damaged store counts only while the store it was left for is still there.
bool marked_damaged(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(StoreHealth::mark_of(path), error)) return false;
  if (std::filesystem::exists(path, error)) return true;
  std::filesystem::remove(StoreHealth::mark_of(path), error);
  return false;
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
  const bool found_damaged = marked_damaged(path);
  auto db =
      found_damaged ? start_fresh(path, options, StoreHealth::refusal()) : open_with_retry(path, options);
  if (!db && !found_damaged && is_unusable_file(db.error())) db = start_fresh(path, options, db.error());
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

DbResult<SalvageCount> Db::salvage_from(const std::filesystem::path& damaged) {
  std::lock_guard lock(mutex_);
  return salvage_rows(damaged, connection_);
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
