#pragma once
// The open active-window interval of the activity thread, kept in TrackerControl::window.
#include <cstdint>
#include <optional>

#include "storage/db.h"
#include "storage/rows.h"

namespace trackers {

// The interval being counted: the fields of the row it becomes.
using Interval = storage::ActivitySample;

struct WindowTracker {
  std::optional<Interval> interval;
};

struct TrackedWindow {
  WindowTracker tracker;
  std::uint64_t capture_epoch = 0;  // epoch of the capture it was opened for
  std::uint64_t generation = 0;     // activity scope it was opened under
  std::int64_t since = 0;
  storage::Db::Handle db;  // the capture's store outside task-timer mode; null in task-timer mode
};

}  // namespace trackers
