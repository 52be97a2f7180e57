#include "trackers/tracker_control.h"

#include <algorithm>

#include "settings/privacy_apps.h"

namespace trackers {
namespace {

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  auto quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

TrackerControl::TrackerControl(TrackerControlOptions options)
    : resume_floor(options.clock->now_unix() + 1),
      options_(options),
      skip_apps_(settings::default_privacy_apps_flat()) {}

std::optional<ActivityScope> TrackerControl::activity_scope(const storage::Capture& capture) const {
  if (ended.load()) return std::nullopt;
  auto changed_at = static_cast<std::int64_t>(capture.changed_at);
  if (capture.non_family_workspace) {
    auto gate = timer.lock();
    if (!gate->running || gate->running->epoch != capture.epoch) return std::nullopt;
    // The second in which the timer started is not recorded.
    auto start_bound = floor_div(gate->running->started_at_ms, 1000) + 1;
    return ActivityScope{gate->generation, std::max({changed_at, gate->floor, start_bound})};
  }
  if (paused.load()) return std::nullopt;
  return ActivityScope{0, changed_at};
}

void TrackerControl::set_paused(bool pause, bool task_timer_mode) {
  std::lock_guard lock(update_lock);
  if (paused.load() == pause) return;
  if (!pause) resume_floor.store(now() + 1);
  paused.store(pause);
  if (!task_timer_mode) key_gate().set(KeyCountGate::kScopeBit, !pause);
}

bool TrackerControl::policy_is_fresh(std::uint64_t epoch) const {
  if (policy_stamp_epoch.load() != epoch) return false;
  auto confirmed_at = policy_confirmed_at.load();
  if (confirmed_at == 0) return false;
  auto age = saturating_sub(now(), confirmed_at);
  return age >= 0 && age <= kPolicyFreshForS;
}

std::optional<ScreenshotScope> TrackerControl::screenshot_scope(const storage::Capture& capture) const {
  auto seq = settings_seq.load();
  if (seq % 2 != 0 || !capture_screenshots.load()) return std::nullopt;
  if (capture.business_id && !policy_is_fresh(capture.epoch)) return std::nullopt;
  auto scope = activity_scope(capture);
  if (!scope) return std::nullopt;
  if (capture.non_family_workspace && now() < scope->since) return std::nullopt;
  return ScreenshotScope{seq, scope->generation, scope->since};
}

std::optional<ActivityTimer> TrackerControl::current_activity_timer(std::uint64_t epoch) const {
  auto gate = timer.lock();
  if (!gate->running || gate->running->epoch != epoch) return std::nullopt;
  return gate->running;
}

std::uint64_t TrackerControl::activity_timer_generation() const {
  return timer.lock()->generation;
}

storage::DbResult<std::int64_t> TrackerControl::task_active_seconds(const storage::Capture& capture,
                                                                    std::int64_t from,
                                                                    std::int64_t to) const {
  auto tracked = window.lock();
  auto total = capture.db->activity_seconds_overlapping(from, to);
  if (!total) return total;
  if (*tracked && (*tracked)->capture_epoch == capture.epoch && (*tracked)->tracker.interval) {
    const auto& open = *(*tracked)->tracker.interval;
    *total += std::max<std::int64_t>(0, std::min(open.ts + open.duration_s, to) - std::max(open.ts, from));
  }
  return total;
}

std::optional<Interval> TrackerControl::open_interval(const storage::Capture& capture) const {
  auto tracked = window.lock();
  if (!*tracked || (*tracked)->capture_epoch != capture.epoch) return std::nullopt;
  return (*tracked)->tracker.interval;
}

std::function<util::Status()> TrackerControl::workspace_switch_check(std::uint64_t epoch) const {
  return [this, epoch]() -> util::Status {
    if (current_activity_timer(epoch)) return util::err(kStopTimerBeforeSwitch);
    return {};
  };
}

std::vector<std::string> TrackerControl::skip_apps() const {
  std::shared_lock lock(skip_apps_mutex_);
  return skip_apps_;
}

void TrackerControl::set_skip_apps(std::vector<std::string> apps) {
  std::unique_lock lock(skip_apps_mutex_);
  skip_apps_ = std::move(apps);
}

}  // namespace trackers
