#pragma once
// SyncStatus: what the sync thread last achieved for one identity epoch. The sync thread writes
// it; the sync_status command reads it. Created once at start-up (all zero, no error) and shared
// as std::shared_ptr.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "util/guarded.h"
#include "util/record_codec.h"

namespace syncing {

// The status as the interface sees it.
struct SyncStatusView {
  std::int64_t last_sync_ts = 0;  // Unix s of the last successful sync, 0 for none
  std::uint64_t pending = 0;      // rows waiting for upload
  std::string last_error;         // "" for none

  static constexpr std::string_view record_name = "SyncStatusView";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("last_sync_ts", &SyncStatusView::last_sync_ts),
                      util::record::field("pending", &SyncStatusView::pending),
                      util::record::field("last_error", &SyncStatusView::last_error)};
  }
  friend bool operator==(const SyncStatusView&, const SyncStatusView&) = default;
};

class SyncStatus {
 public:
  SyncStatus() = default;
  SyncStatus(const SyncStatus&) = delete;
  SyncStatus& operator=(const SyncStatus&) = delete;

  // The figures; the error text is copied under its lock.
  SyncStatusView view() const {
    return SyncStatusView{static_cast<std::int64_t>(last_sync.load()), pending.load(), *last_error.lock()};
  }

  std::atomic<std::uint64_t> last_sync{0};  // Unix s of the last success, 0 before the first
  std::atomic<std::uint64_t> epoch{0};      // identity epoch the figures belong to
  std::atomic<std::uint64_t> pending{0};
  mutable util::Guarded<std::string> last_error;  // "" when the last run succeeded
};

}  // namespace syncing
