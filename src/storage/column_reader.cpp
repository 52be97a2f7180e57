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

bool ColumnReader::expect(int column, int type) {
  int actual = statement_.column_type(column);
  if (actual == type) return true;
  if (!error_) {
    error_ = DbError::binding(fmt::format("invalid column type {} at index {} ({}), expected {}",
                                          type_name(actual), column, statement_.column_name(column),
                                          type_name(type)));
  }
  return false;
}

std::int64_t ColumnReader::int64() {
  int column = next_++;
  return expect(column, SQLITE_INTEGER) ? statement_.column_int64(column) : 0;
}

std::string ColumnReader::text() {
  int column = next_++;
  return expect(column, SQLITE_TEXT) ? std::string(statement_.column_text(column)) : std::string();
}

std::optional<std::int64_t> ColumnReader::optional_int64() {
  int column = next_;
  if (statement_.column_type(column) == SQLITE_NULL) {
    ++next_;
    return std::nullopt;
  }
  return int64();
}

std::optional<std::string> ColumnReader::optional_text() {
  int column = next_;
  if (statement_.column_type(column) == SQLITE_NULL) {
    ++next_;
    return std::nullopt;
  }
  return text();
}

}  // namespace storage
