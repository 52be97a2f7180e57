#include "sync/sync_status_updates.h"

#include <algorithm>
#include <utility>

namespace syncing {
namespace {

std::uint64_t not_negative(std::int64_t count) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0));
}

}  // namespace

void record_error(SyncStatus& status, std::string text, std::int64_t pending) {
  auto error = status.last_error.lock();
  status.pending.store(not_negative(pending));
  *error = std::move(text);
}

void record_success(SyncStatus& status, std::int64_t pending, std::int64_t now_unix) {
  auto error = status.last_error.lock();
  status.last_sync.store(not_negative(now_unix));
  status.pending.store(not_negative(pending));
  error->clear();
}

}  // namespace syncing
