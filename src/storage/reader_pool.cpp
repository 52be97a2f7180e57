#include "storage/reader_pool.h"

#include <sqlite3.h>

namespace storage {

ReaderPool::Lease::~Lease() {
  if (connection_) pool_->give_back(std::move(*connection_));
}

void ReaderPool::watch(std::shared_ptr<StoreHealth> health) {
  std::lock_guard lock(mutex_);
  health_ = std::move(health);
  for (auto& reader : idle_) reader.watch(health_);
}

DbResult<ReaderPool::Lease> ReaderPool::acquire() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxReaders; });
  if (!idle_.empty()) {
    Connection reader = std::move(idle_.back());
    idle_.pop_back();
    reader.watch(health_);
    return Lease(*this, std::move(reader));
  }
  ++open_;
  auto health = health_;
  lock.unlock();  // opening reads the schema: others may take and return readers meanwhile
  auto reader = open_reader();
  if (!reader) {
    lock.lock();
    --open_;
    returned_.notify_one();
    return reader.error();
  }
  reader->watch(std::move(health));
  return Lease(*this, std::move(*reader));
}

DbResult<Connection> ReaderPool::open_reader() const {
  auto reader = Connection::open(path_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!reader) return reader.error();
  if (auto set = reader->set_busy_timeout(busy_timeout_); !set) return set.error();
  return reader;
}

void ReaderPool::give_back(Connection connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  returned_.notify_one();
}

}  // namespace storage
