#pragma once
// One SQLite connection, closed when dropped. Not thread-safe by itself: Db puts its lock in
// front of it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "storage/db_result.h"
#include "storage/statement.h"

struct sqlite3;

namespace storage {

class Connection {
 public:
  // `flags` are sqlite3_open_v2 flags. A path holding a NUL byte fails before SQLite is called.
  static DbResult<Connection> open(const std::filesystem::path& path, int flags);

  // Runs one or more statements that take no parameters.
  DbStatus exec(const char* sql);
  DbResult<Statement> prepare(std::string_view sql);
  DbStatus set_busy_timeout(std::chrono::milliseconds timeout);
  std::int64_t last_insert_rowid() const;

  // `code` with the connection's current message.
  DbError error(int code) const;

 private:
  struct Close {
    void operator()(sqlite3* connection) const;
  };

  explicit Connection(sqlite3* connection) : connection_(connection) {}

  std::unique_ptr<sqlite3, Close> connection_;
};

}  // namespace storage
