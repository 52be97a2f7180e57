#pragma once
// The keystroke thread: every 15 s it takes the key presses counted since its last sample from the
// key-count gate and adds them to the current minute's bucket of the current capture. It also keeps
// the gate's fresh-scope bit up to date between activity ticks. Keys are never read.
#include <chrono>
#include <cstdint>

#include "storage/row_keeper.h"
#include "trackers/paced_thread.h"
#include "trackers/recorder_context.h"

namespace trackers {

inline constexpr std::chrono::seconds kKeystrokePeriod{15};

// One sample, under the session lock of the capture's epoch.
void keystroke_tick(const RecorderContext& context);

// Adds `count` presses to the bucket of the minute that holds `now`; 0 writes nothing. A failure
// is logged on "keyboard" and the count is lost.
void persist_keys(storage::RowKeeper& keeper, std::uint64_t count, std::int64_t now);

// Starts the keystroke thread; its first tick comes one period after start.
PacedThread start_keyboard(RecorderContext context, util::Clock& clock = util::system_clock());

}  // namespace trackers
