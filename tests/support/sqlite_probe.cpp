#include "support/sqlite_probe.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

namespace support {

namespace {

storage::Connection open_or_abort(const std::filesystem::path& path) {
  auto connection = storage::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!connection) {
    ADD_FAILURE() << "cannot open " << path << ": " << connection.error().text();
    std::abort();
  }
  return std::move(*connection);
}

}  // namespace

// A probe beside a running process waits out the locks that process holds briefly (as it opens
// the store) rather than failing the read.
SqliteProbe::SqliteProbe(const std::filesystem::path& path) : connection_(open_or_abort(path)) {
  EXPECT_TRUE(connection_.set_busy_timeout(std::chrono::seconds(10)));
}

void SqliteProbe::exec(const std::string& sql) {
  auto ran = connection_.exec(sql.c_str());
  EXPECT_TRUE(ran) << sql << ": " << ran.error().text();
}

std::int64_t SqliteProbe::integer(const std::string& sql) {
  auto query = connection_.prepare(sql);
  EXPECT_TRUE(query) << sql << ": " << query.error().text();
  if (!query) return -1;
  auto value = query->single_int64();
  EXPECT_TRUE(value) << sql << ": " << value.error().text();
  return value ? *value : -1;
}

std::vector<std::string> SqliteProbe::texts(const std::string& sql) {
  std::vector<std::string> values;
  auto query = connection_.prepare(sql);
  EXPECT_TRUE(query) << sql << ": " << query.error().text();
  if (!query) return values;
  for (;;) {
    auto row = query->step();
    EXPECT_TRUE(row) << sql << ": " << row.error().text();
    if (!row || !*row) return values;
    values.emplace_back(query->column_type(0) == SQLITE_NULL ? "NULL" : std::string(query->column_text(0)));
  }
}

}  // namespace support
