#include "storage/db_error.h"

#include <sqlite3.h>

namespace storage {

DbError DbError::sqlite(int code, std::optional<std::string> message) {
  return DbError(Kind::sqlite, code, std::move(message));
}

DbError DbError::binding(std::string description) {
  return DbError(Kind::binding, 0, std::move(description));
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

bool is_full_disk(const DbError& error) {
  return error.is_sqlite(SQLITE_FULL) ||
         (error.kind() == DbError::Kind::sqlite && error.code() == SQLITE_IOERR_SHMSIZE);
}

}  // namespace storage
