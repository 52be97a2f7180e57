#include <fmt/format.h>

#include <utility>

#include "obs/log.h"
#include "storage/capture.h"
#include "trackers/browser/recorder.h"

namespace trackers::browser {

void flush_open_visit(Recorder& recorder, const storage::Capture& capture, std::uint64_t generation,
                      bool allowed, bool domain_only) {
  const bool bound = recorder.epoch == capture.epoch;
  const bool permitted = bound && allowed && recorder.scope && recorder.scope->generation == generation &&
                         recorder.scope->domain_only == domain_only;
  if (bound && allowed) recorder.scope.reset();
  auto visit = std::exchange(recorder.open, std::nullopt);
  if (!permitted || !visit || visit->last_seen - visit->first_seen <= 0) return;
  auto written = capture.db->insert_browser_visit(
      storage::BrowserVisit{.ts = visit->first_seen,
                            .url = visit->url,
                            .page_title = visit->page_title,
                            .browser = visit->browser,
                            .duration_s = visit->last_seen - visit->first_seen});
  if (!written) {
    obs::log(obs::Level::warning, "browser",
             fmt::format("failed to finish browser visit: {}", written.error().text()));
  }
}

}  // namespace trackers::browser
