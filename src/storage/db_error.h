#pragma once
// The error of every store operation: an SQLite failure (its result code and message) or a
// failure of our own binding layer (bad path, wrong column type, missing row, wrong parameters).
#include <optional>
#include <string>

struct sqlite3;

namespace storage {

class DbError {
 public:
  enum class Kind { sqlite, binding };

  // `code` may be an extended result code; the primary code is its low 8 bits. `system_errno` is
  // the errno of the system call that failed (0: unknown; see errno_of).
  static DbError sqlite(int code, std::optional<std::string> message = std::nullopt, int system_errno = 0);
  static DbError binding(std::string description);

  Kind kind() const { return kind_; }
  int code() const { return code_; }  // 0 for a binding failure
  int system_errno() const { return system_errno_; }
  int primary_code() const { return code_ & 0xff; }
  // True for an SQLite failure whose primary code is `primary` (SQLITE_BUSY, SQLITE_CORRUPT, ...).
  bool is_sqlite(int primary) const { return kind_ == Kind::sqlite && primary_code() == primary; }

  // What logs and command errors show: SQLite's message (or the code's standard text when
  // there is none), or the binding's description.
  std::string text() const;

 private:
  DbError(Kind kind, int code, std::optional<std::string> message, int system_errno = 0)
      : kind_(kind), code_(code), system_errno_(system_errno), message_(std::move(message)) {}

  Kind kind_;
  int code_;
  int system_errno_;
  std::optional<std::string> message_;
};

// The errno behind `connection`'s failure with `code`: 0 unless the code is an I/O error or a file
// that could not be opened, the only failures SQLite keeps one for (else it would be stale).
int errno_of(sqlite3* connection, int code);

// Lock contention, I/O trouble, a full disk and damaged files are facts of a user's machine, not
// faults of ours: they are logged but not sent as error reports. Everything else is reported.
bool is_reportable(const DbError& error);

// Why a write or a commit did not reach the store's disk, when the disk is the cause: no room
// (ENOSPC, SQLite's "database or disk is full", the write-ahead log's index that could not grow),
// the person's disk quota (EDQUOT) or the disk's own failure (EIO, a failed fsync, any other I/O
// error). What the recorders write meanwhile is held (RowKeeper). Anything else (a lock, a damaged
// file, a fault of ours) is none.
enum class WriteFailure { no_room, quota, disk_error };
std::optional<WriteFailure> write_failure(const DbError& error);

// write_failure says no_room.
bool is_full_disk(const DbError& error);

}  // namespace storage
