#include <mutex>

#include "server/origin_only.h"
#include "server/routes.h"

namespace server {
namespace {

constexpr std::string_view kTurnOnMarker = "user_turn_on_in_browser";
constexpr std::string_view kTurnOffMarker = "user_turn_off_in_browser";

enum class Outcome { written, not_written };

// The row to write, or none when the visit must not be recorded. Runs under `update_lock`.
std::optional<storage::BrowserVisit> row_for(const trackers::TrackerControl& control,
                                             const storage::Capture& capture, const VisitIn& visit,
                                             bool marker) {
  storage::BrowserVisit row{visit.ts, visit.url, visit.page_title, visit.browser, visit.duration_s};
  // The markers say the user switched recording in the browser: kept whatever the scope.
  if (marker) return row;
  if (!control.activity_scope(capture)) return std::nullopt;
  if (visit.ts < control.resume_floor.load()) return std::nullopt;
  if (control.domain_only.load()) {
    auto origin = origin_only(visit.url);
    if (!origin) return std::nullopt;
    row.url = std::move(*origin);
    row.page_title.reset();
  }
  return row;
}

}  // namespace

int ingest(const AppState& state, const RequestHeaders& headers, const VisitIn& visit) {
  if (auto refused = check_request(headers, state.token)) return *refused;
  auto current = state.capture_store->try_current();
  if (!current) return 503;
  if (!*current) return 204;
  const storage::Capture& capture = **current;
  // A task-timer workspace records no extension visits at all.
  if (capture.non_family_workspace) return 204;
  if (visit.ts < 0 || static_cast<std::uint64_t>(visit.ts) < capture.changed_at) return 204;
  const bool marker = visit.url == kTurnOnMarker || visit.url == kTurnOffMarker;

  const auto& control = *state.tracker_control;
  auto written =
      state.capture_store->auth()->when_current(capture.epoch, [&]() -> storage::DbResult<Outcome> {
        std::lock_guard update(control.update_lock);
        // The application samples the browser itself: the extension's visits would be counted twice.
        if (control.native_browser_tracking.load()) return Outcome::not_written;
        auto row = row_for(control, capture, visit, marker);
        if (!row) return Outcome::not_written;
        auto inserted = capture.db->insert_browser_visit(*row);
        if (!inserted) return inserted.error();
        return Outcome::written;
      });
  if (!written) return 204;  // the identity moved meanwhile
  if (!*written) return 500;
  return **written == Outcome::written ? 200 : 204;
}

}  // namespace server
