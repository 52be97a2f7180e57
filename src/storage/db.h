#pragma once
// One capture store ("data.db" of a capture directory): one writing connection behind one lock,
// and read-only connections beside it (ReaderPool). Shared as std::shared_ptr<Db> by every thread
// working on the directory; the connections close when the last handle goes. Every write holds the
// lock from its first statement to its last, so writers of one Db never interleave; every read
// runs on a reader of its own and sees one snapshot (WAL), so reads and the writer never wait for
// each other, and a read sees every write that returned before it began. Row operations open no
// transaction: each statement commits on its own, except the marking of uploaded rows and the
// batch of browser visits, which each take one, and the recorders' writes (RowKeeper, through
// `with_writer`), which take one per batch of rows. The schema upgrade at opening is one transaction.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/connection.h"
#include "storage/db_result.h"
#include "storage/integrity_check.h"
#include "storage/reader_pool.h"
#include "storage/rows.h"
#include "storage/store_recovery.h"

namespace storage {

// Waits of the opening; tests shorten them.
struct OpenOptions {
  std::chrono::milliseconds busy_timeout{5000};  // per statement that meets a lock
  std::chrono::milliseconds retry_pause{1000};   // between openings of a busy store
  RecoveryHook on_recovery_step;                 // each step of setting a damaged store aside
};

class Db {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  using Handle = std::shared_ptr<Db>;

  // Opens or creates the store, configures the connection (busy timeout, WAL, foreign keys,
  // synchronous FULL) and brings the schema to the current version. No retry, no recovery, no logging.
  static DbResult<Handle> open(const std::filesystem::path& path, const OpenOptions& options = {});
  // `open` with up to three attempts while the file is busy or locked.
  static DbResult<Handle> open_with_retry(const std::filesystem::path& path, const OpenOptions& options = {});
  // `open_with_retry`; a corrupt file (or not a database) is set aside as "<path>.corrupt" (or
  // "<path>.corrupt.1", ... when that name is taken) and a fresh store put in its place, into which
  // every row that can still be read is salvaged (logged and reported with how many were recovered
  // and lost; see store_recovery.h); a final failure is logged and, unless expected, reported. So is
  // a file that an earlier run found damaged, and a salvage that an earlier opening left undone is
  // finished first. The store opened is watched for damage (see StoreHealth), and a quick integrity
  // check of it runs in the background.
  static DbResult<Handle> open_or_recover(const std::filesystem::path& path, const OpenOptions& options = {});

  static DbResult<bool> has_column(Connection& connection, std::string_view table, std::string_view column);

  // The connection's PRAGMA synchronous: 2 (FULL) once opened, so each row is durable on return.
  DbResult<std::int64_t> synchronous_level();

  Db(Passkey, Connection connection, const std::filesystem::path& path,
     std::chrono::milliseconds busy_timeout)
      : connection_(std::move(connection)), readers_(path, busy_timeout) {}
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Inserts stamp a fresh client_uuid, synced 0 and updated_at now; they return the new row id.
  DbResult<std::int64_t> insert_activity_sample(const ActivitySample& row);
  DbResult<std::int64_t> insert_browser_visit(const BrowserVisit& row);
  // Inserts every row in one transaction (one disk flush for all): all land or none.
  DbStatus insert_browser_visits(const std::vector<BrowserVisit>& rows);
  DbResult<std::int64_t> insert_screenshot(const Screenshot& row);
  // Adds key presses to the bucket of that minute; a grown bucket is pending again under the
  // client_uuid it already had.
  DbStatus add_keystrokes(std::int64_t ts_bucket, std::int64_t count);

  // Runs `write(Connection&)` on the writing connection under the write lock: the recorders' rows
  // (RowKeeper) go in this way, a batch in one transaction.
  template <class Write>
  auto with_writer(Write write) -> decltype(write(std::declval<Connection&>())) {
    std::lock_guard lock(mutex_);
    return write(connection_);
  }

  // Rows with from <= ts < to, ascending by ts, uploaded or not.
  DbResult<std::vector<ActivitySample>> activity_between(std::int64_t from, std::int64_t to);
  // The same rows without title and process, handed to `visit` one at a time as the statement
  // steps (a year is half a million rows: nothing is collected); the first bad row fails it all.
  // One snapshot throughout; `visit` must not call back into the store (it holds a reader).
  DbStatus each_activity_span(std::int64_t from, std::int64_t to,
                              const std::function<void(const ActivitySpan&)>& visit);
  // Rows of one table (ActivitySample, KeystrokeBucket, Screenshot, BrowserVisit) with
  // from <= ts < to, ascending by ts (ties by id), handed to `take` a page of at most `page_rows`
  // at a time; `take` answers false to stop. Each page is a short read of its own, so a long
  // export holds no snapshot, lock or memory for its whole run: a row written meanwhile is among
  // them when its place is still ahead. `take` must not call back into the store.
  template <class Row>
  DbStatus each_page(std::int64_t from, std::int64_t to,
                     const std::function<bool(const std::vector<Row>&)>& take,
                     std::size_t page_rows = kPageRows);
  static constexpr std::size_t kPageRows = 2048;

  // Seconds per application over the samples with from <= ts < to, greatest first (ties by name).
  DbResult<std::vector<AppTotal>> activity_totals_between(std::int64_t from, std::int64_t to);
  DbResult<std::vector<KeystrokeBucket>> keystrokes_between(std::int64_t from, std::int64_t to);
  DbResult<std::vector<Screenshot>> screenshots_between(std::int64_t from, std::int64_t to);  // dead too
  DbResult<std::vector<BrowserVisit>> browser_visits_between(std::int64_t from, std::int64_t to);
  // Sums of the same rows, counted by the store: key presses, and screenshots (dead ones too).
  DbResult<std::int64_t> keypresses_between(std::int64_t from, std::int64_t to);
  DbResult<std::int64_t> screenshot_count_between(std::int64_t from, std::int64_t to);

  // Rows waiting for upload, oldest id first; a limit of 0 gives none, a negative one no limit.
  DbResult<std::vector<PendingActivity>> pending_activity(std::int64_t limit);
  DbResult<std::vector<PendingKeystroke>> pending_keystrokes(std::int64_t limit);
  DbResult<std::vector<PendingBrowser>> pending_browser(std::int64_t limit);
  DbResult<std::vector<PendingScreenshot>> pending_screenshots(std::int64_t limit);  // dead left out
  DbResult<std::int64_t> pending_count();

  DbStatus mark_synced(SyncTable table, const std::vector<std::string>& client_uuids);
  // Marks the accepted buckets whose count is still the one uploaded.
  DbStatus mark_synced_keystrokes(const std::vector<PendingKeystroke>& uploaded,
                                  const std::vector<std::string>& accepted);
  // A screenshot that can never be uploaded: no longer pending, still listed by range.
  DbStatus mark_screenshot_dead(std::string_view client_uuid);

  // Exact text match on file_path; no path normalisation.
  DbResult<bool> has_screenshot(std::string_view file_path);
  // Seconds of recorded activity inside [from, to).
  DbResult<std::int64_t> activity_seconds_overlapping(std::int64_t from, std::int64_t to);
  // Deletes the files and rows of screenshots older than `cutoff` that lie directly in
  // `screenshots_dir`; a file that cannot be deleted keeps its row for the next pruning.
  DbStatus prune_screenshots(std::int64_t cutoff, const std::filesystem::path& screenshots_dir);

 private:
  void watch_health(const std::filesystem::path& path);

  // `read(Connection&)` on a reader of its own; its answer, or why no reader could be had.
  template <class Read>
  auto on_reader(Read read) -> decltype(read(std::declval<Connection&>())) {
    auto reader = readers_.acquire();
    if (!reader) return reader.error();
    return read(reader->connection());
  }

  std::mutex mutex_;
  Connection connection_;                  // guarded by mutex_
  ReaderPool readers_;                     // closed before the writer, which then ends the WAL
  std::unique_ptr<IntegrityCheck> check_;  // stopped before the connections close
};

}  // namespace storage
