#pragma once
// A stored row's columns by its declared fields (storage/rows.h): the list that names them, the
// reader of one result row and the values to bind, all in the same order. The names come from
// the declarations alone, so SQL made of them holds no stored value.
#include <string>
#include <tuple>
#include <utility>

#include "storage/column_reader.h"
#include "storage/db_result.h"
#include "storage/statement.h"
#include "util/record_fields.h"

namespace storage {

// "ts, app_name, window_title, pid, duration_s": the field names, which are the column names.
template <util::record::HasFields Row>
const std::string& column_list() {
  static const std::string list = [] {
    std::string names;
    util::record::for_each_field(Row::record_fields(), [&names](const auto& field, std::size_t index) {
      if (index > 0) names += ", ";
      names += field.key;
    });
    return names;
  }();
  return list;
}

// The current result row, whose first columns are column_list<Row>(), read into `row` in place;
// the first column of the wrong type fails it.
template <util::record::HasFields Row>
DbStatus read_row_into(const Statement& statement, Row& row) {
  ColumnReader column(statement);
  util::record::for_each_field(Row::record_fields(),
                               [&](const auto& field, std::size_t) { column.read(row.*field.member); });
  return column.status();
}

template <util::record::HasFields Row>
DbResult<Row> read_row(const Statement& statement) {
  Row row{};
  if (auto read = read_row_into(statement, row); !read) return read.error();
  return row;
}

// fn(values...) with the row's field values in order, as a statement binds them.
template <util::record::HasFields Row, class Fn>
decltype(auto) with_values(const Row& row, Fn&& fn) {
  return std::apply([&](const auto&... field) { return fn(row.*field.member...); }, Row::record_fields());
}

}  // namespace storage
