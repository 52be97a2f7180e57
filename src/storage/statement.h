#pragma once
// One prepared SQLite statement, finalized when dropped. Values only ever enter SQL through
// positional parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db_result.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace storage {

class StoreHealth;

class Statement {
 public:
  // `health`, when given, hears of every failure; it must outlive the statement.
  explicit Statement(sqlite3_stmt* statement, StoreHealth* health = nullptr)
      : statement_(statement), health_(health) {}

  // Binds every parameter, in order; the count must match the statement's.
  template <class... Args>
  DbStatus bind_all(const Args&... args) {
    DbStatus status = check_parameter_count(static_cast<int>(sizeof...(Args)));
    int index = 0;
    ((status.ok() ? void(status = bind(++index, args)) : void()), ...);
    return status;
  }

  DbStatus bind(int index, std::int64_t value);
  DbStatus bind(int index, std::string_view value);
  DbStatus bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  DbStatus bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  DbStatus bind(int index, const std::optional<std::string>& value);
  DbStatus bind(int index, const std::optional<std::int64_t>& value);
  // A column value of another statement (column_value), copied as it is.
  DbStatus bind(int index, const sqlite3_value* value);

  // True when a row is ready, false when the statement has finished.
  DbResult<bool> step();
  // Runs a statement that returns no rows to its end.
  DbStatus run();
  // Makes the statement ready to run again; bindings are kept.
  DbStatus reset();
  // One run of a statement used for many rows: binds `args`, runs it to its end, resets it.
  template <class... Args>
  DbStatus run_with(const Args&... args) {
    if (auto bound = bind_all(args...); !bound) return bound;
    if (auto ran = run(); !ran) return ran;
    return reset();
  }

  // Runs a query that yields one integer, such as a COUNT; no row is a binding failure.
  DbResult<std::int64_t> single_int64();

  // Reads every row with `read` (Statement& -> DbResult<Row>); the first failure fails all.
  // `expected_rows` only sizes the list up front.
  template <class Row, class Read>
  DbResult<std::vector<Row>> collect(Read read, std::size_t expected_rows = 0) {
    std::vector<Row> rows;
    rows.reserve(expected_rows);
    for (;;) {
      auto more = step();
      if (!more) return more.error();
      if (!*more) return rows;
      auto row = read(*this);
      if (!row) return row.error();
      rows.push_back(std::move(*row));
    }
  }

  int column_count() const;
  int column_type(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL, ...
  std::int64_t column_int64(int column) const;
  std::string_view column_text(int column) const;
  std::string_view column_name(int column) const;
  // A column's value as SQLite holds it, valid until the next step, for loops over many rows: one
  // call into the statement, where its type and content read apart take two or three.
  sqlite3_value* column_value(int column) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };

  DbStatus check_parameter_count(int given) const;
  DbError error(int code) const;

  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
  StoreHealth* health_;
};

}  // namespace storage
