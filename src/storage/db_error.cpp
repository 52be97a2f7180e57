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

}  // namespace storage
