#pragma once
// What the recorders hold open between two writes: the active-window interval, the key presses of
// the current minute and the browser visit. A timer switch and an orderly end write them at once,
// so the seconds before either are kept.
#include <cstdint>
#include <optional>

#include "storage/capture.h"
#include "trackers/recorder_context.h"
#include "trackers/tracked_window.h"

namespace trackers {

// The open interval of the ending run, cut at `now` so it never reaches past the switch. Written
// when `of_current_run` and the slot was opened for this capture's epoch under `generation`;
// otherwise the slot is emptied as discard_window does. Under the session lock, `window` locked.
void flush_window(std::optional<TrackedWindow>& slot, const storage::Capture& capture, bool of_current_run,
                  std::uint64_t generation, std::int64_t now);

// Writes what a pause would close, at once: the open interval cut at now, the current minute's key
// count and the open browser visit of the current capture. For an orderly end, from any thread and
// with the recorders still running (one may be stuck in a desktop call): it ends the control
// (`ended`), so nothing opens again behind it, and a second call writes nothing. Takes the session
// lock.
void close_open_records(const RecorderContext& context);

}  // namespace trackers
