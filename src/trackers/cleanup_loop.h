#pragma once
// The clean-up thread: prunes old screenshots at once, then every hour, with the retention of the
// local settings as the default of capture directories that keep none of their own.
#include <chrono>
#include <memory>

#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "trackers/paced_thread.h"

namespace trackers {

inline constexpr std::chrono::hours kCleanupPeriod{1};

// One prune; returns the wait before the next.
std::chrono::milliseconds cleanup_step(const settings::SettingsState& settings,
                                       storage::CaptureStore& captures);

// Starts the clean-up thread; it stops when the result is destroyed.
PacedThread start_cleanup(std::shared_ptr<settings::SettingsState> settings,
                          std::shared_ptr<storage::CaptureStore> captures,
                          util::Clock& clock = util::system_clock());

}  // namespace trackers
