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
#include "storage/store_health.h"

struct sqlite3;

namespace storage {

class Connection {
 public:
  // `flags` are sqlite3_open_v2 flags. A path holding a NUL byte fails before SQLite is called.
  static DbResult<Connection> open(const std::filesystem::path& path, int flags);

  // From now on every failure of this connection and its statements is noted in `health`, and once
  // the store is damaged nothing more is run.
  void watch(std::shared_ptr<StoreHealth> health) { health_ = std::move(health); }

  // Runs one or more statements that take no parameters.
  DbStatus exec(const char* sql);
  DbResult<Statement> prepare(std::string_view sql);
  DbStatus set_busy_timeout(std::chrono::milliseconds timeout);
  std::int64_t last_insert_rowid() const;

  // `code` with the connection's current message.
  DbError error(int code) const;

  // Makes the statement running now fail with SQLITE_INTERRUPT as soon as it can. Any thread, as
  // long as the connection lives.
  void interrupt();

 private:
  struct Close {
    void operator()(sqlite3* connection) const;
  };

  explicit Connection(sqlite3* connection) : connection_(connection) {}

  bool refused() const { return health_ && health_->damaged(); }

  std::unique_ptr<sqlite3, Close> connection_;
  std::shared_ptr<StoreHealth> health_;
};

}  // namespace storage
