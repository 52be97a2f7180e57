#include "trackers/browser/visit_recorder.h"

#include <algorithm>

#include "obs/log.h"
#include "util/origin_only.h"
#include "util/url.h"

namespace trackers::browser {
namespace {

struct Page {
  std::string url;
  std::optional<std::string> title;
};

// The address without user info, query and fragment; none unless http(s) with a host.
std::optional<std::string> normalised_url(std::string_view text) {
  auto url = util::parse_url(text);
  if (!url || (url->scheme != "http" && url->scheme != "https") || !url->has_host()) return std::nullopt;
  url->username.clear();
  url->password.clear();
  url->query.reset();
  url->fragment.reset();
  return url->str();
}

std::optional<Page> page_of(const std::optional<BrowserScope>& scope,
                            const std::optional<platform::NativeBrowserTab>& tab) {
  if (!scope || !tab) return std::nullopt;
  if (scope->domain_only) {
    auto origin = util::origin_only(tab->url);
    if (!origin) return std::nullopt;
    return Page{std::move(*origin), std::nullopt};
  }
  auto url = normalised_url(tab->url);
  if (!url) return std::nullopt;
  return Page{std::move(*url), tab->title};
}

// Whether a visit closed by a scope change may still be written.
bool may_keep(const TrackerControl& control, const storage::Capture& capture,
              const std::optional<BrowserScope>& stored, const std::optional<ActivityScope>& activity) {
  if (!control.native_browser_tracking.load() || !stored) return false;
  if (stored->domain_only != control.domain_only.load()) return false;
  if (!capture.non_family_workspace) return true;
  return control.policy_is_fresh(capture.epoch) && activity && activity->generation == stored->generation &&
         activity->since == stored->since;
}

storage::DbStatus write(const storage::Capture& capture, const std::optional<storage::BrowserVisit>& visit) {
  if (!visit) return {};
  auto recorded = capture.keeper->record({*visit});
  if (!recorded) return recorded.error();
  return {};
}

}  // namespace

std::optional<BrowserScope> capture_scope(const TrackerControl& control, const storage::Capture& capture,
                                          std::int64_t t, platform::Probes& probes) {
  auto activity = control.activity_scope(capture);
  if (!activity) return std::nullopt;
  const auto seq = control.settings_seq.load();
  if (seq % 2 != 0 || !control.native_browser_tracking.load()) return std::nullopt;
  if (capture.business_id && !capture.non_family_workspace) return std::nullopt;  // "family"
  const auto floor = std::max(control.resume_floor.load(), activity->since);
  if (t < floor) return std::nullopt;
  if (capture.non_family_workspace && !control.policy_is_fresh(capture.epoch)) return std::nullopt;
  auto idle = probes.idle_seconds();
  if (idle && *idle >= static_cast<double>(control.idle_threshold_s.load())) return std::nullopt;
  return BrowserScope{seq, activity->generation, activity->since, floor, control.domain_only.load()};
}

std::optional<storage::BrowserVisit> close_visit(std::optional<Visits>& open) {
  std::optional<Visits> visit = std::exchange(open, std::nullopt);
  if (!visit || visit->last_seen - visit->first_seen <= 0) return std::nullopt;
  return storage::BrowserVisit{.ts = visit->first_seen,
                               .url = std::move(visit->url),
                               .page_title = std::move(visit->page_title),
                               .browser = std::move(visit->browser),
                               .duration_s = visit->last_seen - visit->first_seen};
}

storage::DbStatus observe(Recorder& recorder, const TrackerControl& control, const storage::Capture& capture,
                          const std::optional<BrowserScope>& scope,
                          const std::optional<ActivityScope>& activity,
                          const std::optional<platform::NativeBrowserTab>& tab, std::int64_t now) {
  if (recorder.epoch != capture.epoch) {
    recorder.open.reset();
    recorder.scope.reset();
    recorder.epoch = capture.epoch;
  }
  std::optional<storage::BrowserVisit> kept;
  if (scope != recorder.scope) {
    auto closed = close_visit(recorder.open);
    if (may_keep(control, capture, recorder.scope, activity)) kept = std::move(closed);
  }
  auto page = page_of(scope, tab);
  recorder.scope = scope;

  auto& open = recorder.open;
  if (open && page && page->url == open->url && open->browser == kChromeBrowser) {
    const auto gap = now - open->last_seen;
    if (gap >= 1 && gap <= kMaxGapS) {
      open->last_seen = now;
      if (page->title) open->page_title = page->title;
      if (now - open->first_seen < kVisitCutS) return write(capture, kept);
    }
  }
  auto closed = close_visit(open);
  if (page) open = Visits{std::move(page->url), std::move(page->title), kChromeBrowser, now, now};
  return write(capture, kept ? kept : closed);
}

void finish(Recorder& recorder, const storage::Capture& capture, std::uint64_t generation, bool allowed,
            bool domain_only) {
  const bool bound = recorder.epoch == capture.epoch;
  const bool permitted = bound && allowed && recorder.scope && recorder.scope->generation == generation &&
                         recorder.scope->domain_only == domain_only;
  if (bound && allowed) recorder.scope.reset();
  auto closed = close_visit(recorder.open);
  if (!closed || !permitted) return;
  if (auto written = write(capture, closed); !written) {
    obs::log(obs::Level::warning, "browser", "failed to finish browser visit: " + written.error().text());
  }
}

}  // namespace trackers::browser
