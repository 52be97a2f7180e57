#pragma once
// RowKeeper: the recorders' rows of one capture directory on their way into its store. Rows the
// store cannot take (it is not open yet, or a write fails: no room, the disk quota, a failing disk)
// are held in memory in the order they came (HeldRows) and written first, oldest first, by the next
// write of any recorder or by write_held; each leaves memory only once its transaction committed.
// At a quit what is still held goes into a file in the login's runtime folder (HeldRowsFile), which
// the next start's keeper of the same directory takes back first of all and removes once those rows
// are written.
//
// One per capture directory (CaptureStore), shared by every thread that records into it; any
// thread. Its lock comes before the store's write lock.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "storage/db.h"
#include "storage/db_error.h"
#include "storage/held_rows.h"
#include "storage/held_rows_file.h"

namespace storage {

// What a failure of the store tells the person of the rows held: its write failure, else that the
// store is unavailable.
HoldCause hold_cause(const DbError& error);

class RowKeeper {
 public:
  // What the rows of a recorder became: written, or held in memory until the store takes them.
  enum class Recorded { written, held };
  // Rows the store cannot take are held (the recorders), or refused with the error (a caller that
  // is asked again later, like the browser extension).
  enum class OnFailure { hold, refuse };
  struct HeldCount {
    std::size_t rows = 0;
    std::size_t bytes = 0;
  };

  // `held_file`: where a quit keeps what is still held (empty: nowhere, it is lost).
  explicit RowKeeper(std::filesystem::path held_file = {}, std::size_t max_rows = HeldRows::kMaxRows,
                     std::size_t max_bytes = HeldRows::kMaxBytes)
      : held_file_(std::move(held_file)), held_(max_rows, max_bytes) {}
  RowKeeper(const RowKeeper&) = delete;
  RowKeeper& operator=(const RowKeeper&) = delete;

  // The store opened: what is held goes in at the next write.
  void attach(Db::Handle db);

  // Writes the rows held, oldest first, then `rows` in one transaction, in the order given: key
  // minutes are added to their buckets. When the store cannot take them (or rows are held already,
  // whose order they keep), `rows` join the held ones unless OnFailure::refuse; otherwise the
  // error, and `rows` are lost. Not open yet: held, or refused with "capture storage is unavailable".
  DbResult<Recorded> record(std::vector<RecordedRow> rows, OnFailure on_failure = OnFailure::hold);
  // Writes the rows held, oldest first; the first failure stops it. Nothing held: nothing done.
  DbStatus write_held();

  // What is held now, and why the last write failed (none since one succeeded, or while the store
  // is not open: CaptureStore tells that). Any thread, without the lock.
  HeldCount held() const { return {held_count_.load(), held_bytes_.load()}; }
  std::optional<HoldCause> failure() const;

  // Takes back what the last quit kept in the held file, ahead of anything held; the answer is what
  // that quit could not keep (none when there was no file). An unreadable file is set aside and
  // counted as lost.
  std::optional<LostRows> take_back();
  // At a quit: keeps what is held in the held file for the next start (with what an earlier call
  // kept), tries the store once more, and leaves in the file only what the store still refused;
  // the answer is what could not be kept (logged). The file is written before the store is tried,
  // whose disk may never answer.
  LostRows keep_for_next_start();

 private:
  DbStatus write_held_locked();
  DbStatus write_batch(std::span<const HeldRow* const> rows);
  void note(const DbError& error);
  // What a quit keeps: what an earlier call kept, then what is held.
  HeldRowsFile to_keep_locked() const;
  // Puts `file` in the held file (removes it when there is nothing to keep); the error says why
  // nothing could be kept.
  util::Result<LostRows> write_kept_locked(const HeldRowsFile& file);
  void count_held();
  // The key minutes' ids older than this are forgotten with the next batch, once an hour.
  std::optional<std::int64_t> forgettable_additions();

  const std::filesystem::path held_file_;
  mutable std::mutex mutex_;
  Db::Handle db_;                 // guarded by mutex_; none until the store opened
  HeldRows held_;                 // guarded by mutex_
  bool file_taken_back_ = false;  // guarded by mutex_: the held file's rows lead held_
  HeldRowsFile kept_;             // guarded by mutex_: what this process put in the held file
  std::chrono::steady_clock::time_point forgot_at_{};  // guarded by mutex_
  std::atomic<std::size_t> held_count_{0};             // held_'s size and bytes, for readers without the lock
  std::atomic<std::size_t> held_bytes_{0};
  std::atomic<int> failure_{-1};  // the last write's HoldCause, -1 for none
};

}  // namespace storage
