#include "trackers/cleanup_loop.h"

namespace trackers {

std::chrono::milliseconds cleanup_step(const settings::SettingsState& settings,
                                       storage::CaptureStore& captures) {
  const auto days = settings.settings.lock()->screenshot_retention_days;
  captures.prune_screenshots(days);
  return kCleanupPeriod;
}

PacedThread start_cleanup(std::shared_ptr<settings::SettingsState> settings,
                          std::shared_ptr<storage::CaptureStore> captures, util::Clock& clock) {
  return PacedThread(clock, std::chrono::milliseconds(0),
                     [settings = std::move(settings), captures = std::move(captures)] {
                       return cleanup_step(*settings, *captures);
                     });
}

}  // namespace trackers
