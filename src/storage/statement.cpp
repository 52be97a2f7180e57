#include "storage/statement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "storage/store_health.h"

namespace storage {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

DbError Statement::error(int code) const {
  sqlite3* connection = sqlite3_db_handle(statement_.get());
  auto error = DbError::sqlite(code, sqlite3_errmsg(connection), errno_of(connection, code));
  if (health_) health_->note(error);
  return error;
}

DbStatus Statement::check_parameter_count(int given) const {
  int needed = sqlite3_bind_parameter_count(statement_.get());
  if (given == needed) return {};
  return DbError::binding(fmt::format("wrong number of parameters: got {}, needed {}", given, needed));
}

DbStatus Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(statement_.get(), index, value);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbStatus Statement::bind(int index, std::string_view value) {
  // A null pointer would bind SQL NULL; an empty view is empty text.
  const char* text = value.data() ? value.data() : "";
  int rc = sqlite3_bind_text64(statement_.get(), index, text, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbStatus Statement::bind(int index, const std::optional<std::string>& value) {
  if (value) return bind(index, std::string_view(*value));
  int rc = sqlite3_bind_null(statement_.get(), index);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbStatus Statement::bind(int index, const std::optional<std::int64_t>& value) {
  if (value) return bind(index, *value);
  int rc = sqlite3_bind_null(statement_.get(), index);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbStatus Statement::bind(int index, const sqlite3_value* value) {
  int rc = sqlite3_bind_value(statement_.get(), index, value);
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbResult<bool> Statement::step() {
  int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error(rc);
}

DbStatus Statement::run() {
  for (;;) {
    auto more = step();
    if (!more) return more.error();
    if (!*more) return {};
  }
}

DbStatus Statement::reset() {
  int rc = sqlite3_reset(statement_.get());
  if (rc != SQLITE_OK) return error(rc);
  return {};
}

DbResult<std::int64_t> Statement::single_int64() {
  auto row = step();
  if (!row) return row.error();
  if (!*row) return DbError::binding("query returned no rows");
  if (column_type(0) != SQLITE_INTEGER) {
    return DbError::binding(fmt::format("invalid column type at index 0 ({})", column_name(0)));
  }
  return column_int64(0);
}

int Statement::column_count() const {
  return sqlite3_column_count(statement_.get());
}

int Statement::column_type(int column) const {
  return sqlite3_column_type(statement_.get(), column);
}

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string_view Statement::column_text(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  int size = sqlite3_column_bytes(statement_.get(), column);
  return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

sqlite3_value* Statement::column_value(int column) const {
  return sqlite3_column_value(statement_.get(), column);
}

std::string_view Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(statement_.get(), column);
  return name ? name : "";
}

}  // namespace storage
