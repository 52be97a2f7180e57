#include "storage/db_error.h"

#include <sqlite3.h>

#include <cerrno>

namespace storage {

DbError DbError::sqlite(int code, std::optional<std::string> message, int system_errno) {
  return DbError(Kind::sqlite, code, std::move(message), system_errno);
}

DbError DbError::binding(std::string description) {
  return DbError(Kind::binding, 0, std::move(description));
}

namespace {

// The errno the unix layer kept for the last failure of `file` (0: none, or not told).
int last_errno_of(sqlite3_file* file) {
  int told = 0;
  if (!file || !file->pMethods ||
      file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &told) != SQLITE_OK)
    return 0;
  return told;
}

}  // namespace

int errno_of(sqlite3* connection, int code) {
  const int primary = code & 0xff;
  if (!connection || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)) return 0;
  if (primary == SQLITE_IOERR) {
    // A failed commit does not reach sqlite3_system_errno: the file that failed keeps it, in WAL mode
    // the log (SQLITE_FCNTL_JOURNAL_POINTER names it), else the store's own file.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK) {
      if (int told = last_errno_of(log)) return told;
    }
    int told = 0;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_LAST_ERRNO, &told) == SQLITE_OK && told != 0)
      return told;
  }
  return sqlite3_system_errno(connection);
}

std::string DbError::text() const {
  if (message_) return *message_;
  return sqlite3_errstr(code_);
}

bool is_reportable(const DbError& error) {
  if (error.kind() != DbError::Kind::sqlite) return true;
  switch (error.primary_code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_NOTADB:
      return false;
    default:
      return true;
  }
}

std::optional<WriteFailure> write_failure(const DbError& error) {
  if (error.kind() != DbError::Kind::sqlite) return std::nullopt;
  // SQLite answers ENOSPC from write() with SQLITE_FULL and keeps no errno for it.
  if (error.is_sqlite(SQLITE_FULL)) return WriteFailure::no_room;
  const bool io = error.is_sqlite(SQLITE_IOERR);
  if (!(io || error.is_sqlite(SQLITE_CANTOPEN)) || error.code() == SQLITE_IOERR_NOMEM) return std::nullopt;
  const int cause = error.system_errno();
  if (cause == ENOSPC) return WriteFailure::no_room;
  if (cause == EDQUOT) return WriteFailure::quota;
  // A log file that could not be created: only the disk's own failure counts (not a refused right).
  if (!io) return cause == EIO ? std::optional(WriteFailure::disk_error) : std::nullopt;
  // The write-ahead log's index fails to grow for lack of room, unless the disk said otherwise.
  if (error.code() == SQLITE_IOERR_SHMSIZE && cause != EIO) return WriteFailure::no_room;
  return WriteFailure::disk_error;
}

bool is_full_disk(const DbError& error) {
  return write_failure(error) == WriteFailure::no_room;
}

}  // namespace storage
