#include "server/routes.h"
#include "util/origin_only.h"

namespace server {
namespace {

constexpr std::string_view kTurnOnMarker = "user_turn_on_in_browser";
constexpr std::string_view kTurnOffMarker = "user_turn_off_in_browser";

bool is_marker(std::string_view url) {
  return url == kTurnOnMarker || url == kTurnOffMarker;
}

// The capture the visits go to, or the status every visit gets.
std::variant<int, storage::Capture> ingest_capture(const AppState& state) {
  auto current = state.capture_store->try_current();
  if (!current) return 503;
  if (!*current) return 204;
  // A task-timer workspace records no extension visits at all.
  if ((*current)->non_family_workspace) return 204;
  return std::move(**current);
}

bool before_identity_change(const storage::Capture& capture, const VisitIn& visit) {
  return visit.ts < 0 || static_cast<std::uint64_t>(visit.ts) < capture.changed_at;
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
    auto origin = util::origin_only(visit.url);
    if (!origin) return std::nullopt;
    row.url = std::move(*origin);
    row.page_title.reset();
  }
  return row;
}

// Writes the visits of `owners` (indexes into `requests`), setting their statuses.
void write_visits(const AppState& state, const storage::Capture& capture,
                  const std::vector<IngestRequest>& requests, const std::vector<std::size_t>& owners,
                  std::vector<int>& statuses) {
  const auto& control = *state.tracker_control;
  // Not written when the identity moved meanwhile: the statuses stay 204.
  (void)state.capture_store->auth()->when_current(capture.epoch, [&] {
    std::lock_guard update(control.update_lock);
    // The application samples the browser itself: the extension's visits would be counted twice.
    // Where nothing can sample it, the switch records nothing and the extension's visits stay.
    if (control.native_browser_tracking.load() && state.tab_sampler) return;
    std::vector<storage::RecordedRow> rows;
    std::vector<std::size_t> row_owners;
    for (auto owner : owners) {
      if (auto row = row_for(control, capture, requests[owner].visit)) {
        rows.emplace_back(std::move(*row));
        row_owners.push_back(owner);
      }
    }
    if (rows.empty()) return;
    // The extension keeps what it was not told is written: while the disk refuses it (no room, the
    // quota, an I/O error) it sends it again later.
    auto recorded = capture.keeper->record(std::move(rows), storage::RowKeeper::OnFailure::refuse);
    const int outcome = recorded ? 200 : storage::write_failure(recorded.error()) ? 503 : 500;
    for (auto owner : row_owners) statuses[owner] = outcome;
  });
}

}  // namespace

std::vector<int> ingest(const AppState& state, const std::vector<IngestRequest>& requests) {
  std::vector<int> statuses(requests.size(), 204);
  std::vector<std::size_t> checked;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (auto refused = check_request(requests[i].headers, state.token))
      statuses[i] = *refused;
    else
      checked.push_back(i);
  }
  if (checked.empty()) return statuses;
  // One look at the current capture serves every visit waiting.
  auto capture = ingest_capture(state);
  if (auto* status = std::get_if<int>(&capture)) {
    for (auto i : checked) statuses[i] = *status;
    return statuses;
  }
  const auto& current = std::get<storage::Capture>(capture);
  std::erase_if(checked, [&](std::size_t i) { return before_identity_change(current, requests[i].visit); });
  write_visits(state, current, requests, checked, statuses);
  return statuses;
}

}  // namespace server
