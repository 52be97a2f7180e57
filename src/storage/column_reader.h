#pragma once
// Reads the columns of the current row left to right with strict types; the first mismatch
// (a NULL where a value is required, text where an integer is) fails the whole row.
#include <cstdint>
#include <optional>
#include <string>

#include "storage/db_result.h"
#include "storage/statement.h"

namespace storage {

class ColumnReader {
 public:
  explicit ColumnReader(const Statement& statement, int first_column = 0)
      : statement_(statement), next_(first_column) {}

  std::int64_t int64();
  std::string text();
  std::optional<std::int64_t> optional_int64();
  std::optional<std::string> optional_text();

  // The next column into a row's member, by the member's type.
  void read(std::int64_t& out) { out = int64(); }
  void read(std::string& out) { out = text(); }
  void read(std::optional<std::int64_t>& out) { out = optional_int64(); }
  void read(std::optional<std::string>& out) { out = optional_text(); }

  // The row built from the values read, or the first column failure.
  template <class Row>
  DbResult<Row> finish(Row row) {
    if (error_) return *error_;
    return row;
  }

 private:
  bool expect(int column, int type);

  const Statement& statement_;
  int next_;
  std::optional<DbError> error_;
};

}  // namespace storage
