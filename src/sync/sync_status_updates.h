#pragma once
// The two ways a sync pass reports to SyncStatus. Each writes the figures while holding the error
// text's lock, so a reader that takes that lock sees the figures of one report.
#include <cstdint>
#include <string>

#include "sync/sync_status.h"

namespace syncing {

// A failed pass: the pending count (never below 0) and the error text; the last success stays.
void record_error(SyncStatus& status, std::string text, std::int64_t pending);
// A successful pass at `now_unix`: the pending count and an empty error text.
void record_success(SyncStatus& status, std::int64_t pending, std::int64_t now_unix);

}  // namespace syncing
