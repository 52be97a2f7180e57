#pragma once
// ReaderPool: read-only connections to one store file, opened when first needed and reused. In WAL
// mode each read sees a snapshot of its own while the one writer goes on, so a read never waits for
// the writer's lock and the writer never waits for a read. Any thread; a lease hands its connection
// back when dropped, and the pool must outlive its leases.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "storage/connection.h"
#include "storage/db_result.h"
#include "storage/store_health.h"

namespace storage {

class ReaderPool {
 public:
  // Enough for the dashboard, an export, the record screens and the sync pass at once.
  static constexpr std::size_t kMaxReaders = 4;

  class Lease {
   public:
    Lease(Lease&& other) noexcept
        : pool_(other.pool_), connection_(std::exchange(other.connection_, std::nullopt)) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease();

    Connection& connection() { return *connection_; }

   private:
    friend ReaderPool;
    Lease(ReaderPool& pool, Connection connection) : pool_(&pool), connection_(std::move(connection)) {}

    ReaderPool* pool_;
    std::optional<Connection> connection_;  // empty once moved from
  };

  ReaderPool(std::filesystem::path path, std::chrono::milliseconds busy_timeout)
      : path_(std::move(path)), busy_timeout_(busy_timeout) {}
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // From now on every reader's failures reach `health`, and a damaged store refuses them all.
  void watch(std::shared_ptr<StoreHealth> health);

  // An idle reader, else a new one while fewer than kMaxReaders are open, else the next one handed back.
  DbResult<Lease> acquire();

 private:
  DbResult<Connection> open_reader() const;
  void give_back(Connection connection);

  const std::filesystem::path path_;
  const std::chrono::milliseconds busy_timeout_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<Connection> idle_;         // guarded by mutex_
  std::size_t open_ = 0;                 // guarded by mutex_: idle and leased
  std::shared_ptr<StoreHealth> health_;  // guarded by mutex_
};

}  // namespace storage
