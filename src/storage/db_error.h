#pragma once
// The error of every store operation: an SQLite failure (its result code and message) or a
// failure of our own binding layer (bad path, wrong column type, missing row, wrong parameters).
#include <optional>
#include <string>

namespace storage {

class DbError {
 public:
  enum class Kind { sqlite, binding };

  // `code` may be an extended result code; the primary code is its low 8 bits.
  static DbError sqlite(int code, std::optional<std::string> message = std::nullopt);
  static DbError binding(std::string description);

  Kind kind() const { return kind_; }
  int code() const { return code_; }  // 0 for a binding failure
  int primary_code() const { return code_ & 0xff; }
  // True for an SQLite failure whose primary code is `primary` (SQLITE_BUSY, SQLITE_CORRUPT, ...).
  bool is_sqlite(int primary) const { return kind_ == Kind::sqlite && primary_code() == primary; }

  // What logs and command errors show: SQLite's message (or the code's standard text when
  // there is none), or the binding's description.
  std::string text() const;

 private:
  DbError(Kind kind, int code, std::optional<std::string> message)
      : kind_(kind), code_(code), message_(std::move(message)) {}

  Kind kind_;
  int code_;
  std::optional<std::string> message_;
};

// Lock contention, I/O trouble, a full disk and damaged files are facts of a user's machine, not
// faults of ours: they are logged but not sent as error reports. Everything else is reported.
bool is_reportable(const DbError& error);

// The file system of the store has no room for the write: SQLite's "database or disk is full"
// (its answer to ENOSPC), or the write-ahead log's index could not grow.
bool is_full_disk(const DbError& error);

}  // namespace storage
