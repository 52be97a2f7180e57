#include "storage/column_reader.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace storage {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "blob";
    default:
      return "null";
  }
}

}  // namespace

sqlite3_value* ColumnReader::next(int type, bool nullable) {
  const int column = next_++;
  sqlite3_value* value = statement_.column_value(column);
  const int actual = sqlite3_value_type(value);
  if (actual == type) return value;
  if (nullable && actual == SQLITE_NULL) return nullptr;
  if (!error_) {
    error_ = DbError::binding(fmt::format("invalid column type {} at index {} ({}), expected {}",
                                          type_name(actual), column, statement_.column_name(column),
                                          type_name(type)));
  }
  return nullptr;
}

std::string_view ColumnReader::text_of(sqlite3_value* value) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

std::int64_t ColumnReader::int64() {
  sqlite3_value* value = next(SQLITE_INTEGER, false);
  return value ? sqlite3_value_int64(value) : 0;
}

std::string ColumnReader::text() {
  sqlite3_value* value = next(SQLITE_TEXT, false);
  return value ? std::string(text_of(value)) : std::string();
}

std::optional<std::int64_t> ColumnReader::optional_int64() {
  sqlite3_value* value = next(SQLITE_INTEGER, true);
  if (!value) return std::nullopt;
  return sqlite3_value_int64(value);
}

std::optional<std::string> ColumnReader::optional_text() {
  sqlite3_value* value = next(SQLITE_TEXT, true);
  if (!value) return std::nullopt;
  return std::string(text_of(value));
}

void ColumnReader::read(std::string& out) {
  sqlite3_value* value = next(SQLITE_TEXT, false);
  if (value)
    out.assign(text_of(value));
  else
    out.clear();
}

void ColumnReader::read(std::optional<std::string>& out) {
  sqlite3_value* value = next(SQLITE_TEXT, true);
  if (value)
    out.emplace(text_of(value));
  else
    out.reset();
}

}  // namespace storage
