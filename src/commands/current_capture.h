#pragma once
// The first step of every command that works on the local record: the capture of the current
// identity, or the text the command answers instead.
#include "storage/capture_store.h"
#include "util/result.h"

namespace commands {

// The capture store's own error text, or "no capture workspace is active" when the current
// identity has nothing to record for. Never call it while holding the session lock.
util::Result<storage::Capture> current_capture(storage::CaptureStore& captures);

}  // namespace commands
