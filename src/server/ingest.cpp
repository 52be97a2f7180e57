#include "server/origin_only.h"
#include "server/routes.h"

namespace server {
namespace {

constexpr std::string_view kTurnOnMarker = "user_turn_on_in_browser";
constexpr std::string_view kTurnOffMarker = "user_turn_off_in_browser";

bool is_marker(std::string_view url) {
  return url == kTurnOnMarker || url == kTurnOffMarker;
}

// The row to write, or none when the visit must not be recorded. Runs under `update_lock`.
std::optional<storage::BrowserVisit> row_for(const trackers::TrackerControl& control,
                                             const storage::Capture& capture, const VisitIn& visit) {
  storage::BrowserVisit row{visit.ts, visit.url, visit.page_title, visit.browser, visit.duration_s};
  // The markers say the user switched recording in the browser: kept whatever the scope.
  if (is_marker(visit.url)) return row;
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

std::variant<int, PendingVisit> prepare_visit(const AppState& state, const RequestHeaders& headers,
                                              VisitIn visit) {
  if (auto refused = check_request(headers, state.token)) return *refused;
  auto current = state.capture_store->try_current();
  if (!current) return 503;
  if (!*current) return 204;
  // A task-timer workspace records no extension visits at all.
  if ((*current)->non_family_workspace) return 204;
  if (visit.ts < 0 || static_cast<std::uint64_t>(visit.ts) < (*current)->changed_at) return 204;
  return PendingVisit{std::move(**current), std::move(visit)};
}

std::vector<int> write_visits(const AppState& state, const storage::Capture& capture,
                              const std::vector<VisitIn>& visits) {
  std::vector<int> statuses(visits.size(), 204);
  const auto& control = *state.tracker_control;
  // Not written when the identity moved meanwhile: every visit stays 204.
  (void)state.capture_store->auth()->when_current(capture.epoch, [&] {
    std::lock_guard update(control.update_lock);
    // The application samples the browser itself: the extension's visits would be counted twice.
    if (control.native_browser_tracking.load()) return;
    std::vector<storage::BrowserVisit> rows;
    std::vector<std::size_t> row_owners;
    for (std::size_t i = 0; i < visits.size(); ++i) {
      if (auto row = row_for(control, capture, visits[i])) {
        rows.push_back(std::move(*row));
        row_owners.push_back(i);
      }
    }
    const int outcome = capture.db->insert_browser_visits(rows) ? 200 : 500;
    for (auto owner : row_owners) statuses[owner] = outcome;
  });
  return statuses;
}

}  // namespace server
