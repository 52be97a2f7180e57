#pragma once
// Reads the columns of the current row left to right with strict types; the first mismatch
// (a NULL where a value is required, text where an integer is) fails the whole row.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/db_result.h"
#include "storage/statement.h"

struct sqlite3_value;

namespace storage {

class ColumnReader {
 public:
  explicit ColumnReader(const Statement& statement, int first_column = 0)
      : statement_(statement), next_(first_column) {}

  std::int64_t int64();
  std::string text();
  std::optional<std::int64_t> optional_int64();
  std::optional<std::string> optional_text();

  // The next column into a row's member, by the member's type; a text is copied straight into
  // the member's own string.
  void read(std::int64_t& out) { out = int64(); }
  void read(std::string& out);
  void read(std::optional<std::int64_t>& out) { out = optional_int64(); }
  void read(std::optional<std::string>& out);

  // The row built from the values read, or the first column failure.
  template <class Row>
  DbResult<Row> finish(Row row) {
    if (error_) return *error_;
    return row;
  }
  DbStatus status() const {
    if (error_) return *error_;
    return {};
  }

 private:
  // The next column as one value (one call into the statement, where its type and content read
  // apart take two or three: a year is half a million rows); nullptr when it is NULL and may be.
  sqlite3_value* next(int type, bool nullable);
  std::string_view text_of(sqlite3_value* value) const;

  const Statement& statement_;
  int next_;
  std::optional<DbError> error_;
};

}  // namespace storage
