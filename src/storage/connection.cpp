#include "storage/connection.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace storage {

void Connection::Close::operator()(sqlite3* connection) const {
  sqlite3_close_v2(connection);
}

DbResult<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  const std::string& native = path.native();
  if (auto nul = native.find('\0'); nul != std::string::npos) {
    return DbError::binding(fmt::format("path holds a NUL byte at position {}", nul));
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(native.c_str(), &raw, flags, nullptr);
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    if (!raw) return DbError::sqlite(rc);
    return connection.error(rc);
  }
  // Keep the I/O error subtypes; callers look at the primary code only.
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

DbStatus Connection::exec(const char* sql) {
  if (refused()) return StoreHealth::refusal();
  int rc = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbResult<Statement> Connection::prepare(std::string_view sql) {
  if (refused()) return StoreHealth::refusal();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement statement(raw, health_.get());
  if (rc != SQLITE_OK) return error(rc);
  return statement;
}

DbStatus Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  int rc = sqlite3_busy_timeout(connection_.get(), static_cast<int>(timeout.count()));
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(connection_.get());
}

DbError Connection::error(int code) const {
  auto error = DbError::sqlite(code, sqlite3_errmsg(connection_.get()), errno_of(connection_.get(), code));
  if (health_) health_->note(error);
  return error;
}

void Connection::interrupt() {
  sqlite3_interrupt(connection_.get());
}

}  // namespace storage
