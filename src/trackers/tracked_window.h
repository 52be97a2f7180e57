#pragma once
// The open active-window interval of the activity thread, kept in TrackerControl::window: one
// interval extended every active second in the same window, cut into rows of at most 60 s, with the
// idle threshold taken off when the user turns idle.
#include <cstdint>
#include <optional>

#include "platform/probes.h"
#include "storage/row_keeper.h"
#include "storage/rows.h"

namespace trackers {

// The interval being counted: the fields of the row it becomes.
using Interval = storage::ActivitySample;

struct WindowTracker {
  static constexpr std::int64_t kMaxRowSeconds = 60;

  std::optional<Interval> interval;

  // One second. `window` is the trimmed front window (none when the probe failed); `active` tells
  // whether the user touched anything within the idle threshold. Returns a finished interval, which
  // may last 0 s after a window change right after a 60-s row.
  std::optional<Interval> tick(bool active, const std::optional<platform::FrontWindow>& window,
                               std::uint64_t idle_threshold_s, std::int64_t now);
  // Takes the interval out; returns it when it counted any time.
  std::optional<Interval> close();
};

struct TrackedWindow {
  WindowTracker tracker;
  std::uint64_t capture_epoch = 0;  // epoch of the capture it was opened for
  std::uint64_t generation = 0;     // activity scope it was opened under
  std::int64_t since = 0;
  // Where the capture's rows go outside task-timer mode; null in task-timer mode.
  std::shared_ptr<storage::RowKeeper> keeper;
};

// Writes one activity row; a row of no time is dropped. On a full disk the store holds it until
// there is room; another failure is logged on "tracker" (and reported unless the machine is at
// fault), and the row is lost.
void persist_activity(storage::RowKeeper& keeper, const Interval& sample);

// Empties the slot. The closed interval is written to the window's own store when it has one
// (outside task-timer mode); a task-timer window is dropped unwritten.
void discard_window(std::optional<TrackedWindow>& slot);

}  // namespace trackers
