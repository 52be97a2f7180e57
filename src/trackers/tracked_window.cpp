#include "trackers/tracked_window.h"

#include <fmt/format.h>

#include <limits>
#include <utility>

#include "obs/log.h"
#include "obs/report.h"

namespace trackers {
namespace {

// 0 is the desktops' "unknown" (another window answered, or none was asked): stored as none.
std::optional<std::int64_t> stored_pid(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return static_cast<std::int64_t>(pid);
}

Interval open_interval(const platform::FrontWindow& window, std::int64_t now) {
  return Interval{.ts = now,
                  .app_name = window.app_name,
                  .window_title = window.title,
                  .pid = stored_pid(window.pid),
                  .duration_s = 1};
}

bool same_window(const Interval& interval, const platform::FrontWindow& window) {
  return interval.app_name == window.app_name && interval.window_title == window.title;
}

}  // namespace

std::optional<Interval> WindowTracker::tick(bool active, const std::optional<platform::FrontWindow>& window,
                                            std::uint64_t idle_threshold_s, std::int64_t now) {
  if (!active) {
    auto idle = std::exchange(interval, std::nullopt);
    if (!idle) return std::nullopt;
    // The seconds before the user counted as idle were not work.
    idle->duration_s -= static_cast<std::int64_t>(idle_threshold_s);
    if (idle->duration_s <= 0) return std::nullopt;
    return idle;
  }
  if (!window) return close();
  if (!interval) {
    interval = open_interval(*window, now);
    return std::nullopt;
  }
  if (same_window(*interval, *window)) {
    if (++interval->duration_s < kMaxRowSeconds) return std::nullopt;
    auto full = *interval;
    interval->ts = now;
    interval->duration_s = 0;
    return full;
  }
  return std::exchange(interval, open_interval(*window, now));
}

std::optional<Interval> WindowTracker::close() {
  auto closed = std::exchange(interval, std::nullopt);
  if (closed && closed->duration_s > 0) return closed;
  return std::nullopt;
}

void persist_activity(storage::RowKeeper& keeper, const Interval& sample) {
  if (sample.duration_s <= 0) return;
  auto written = keeper.record({sample});
  if (written) return;
  const auto& error = written.error();
  obs::log(obs::Level::warning, "tracker", fmt::format("failed to write activity_sample: {}", error.text()));
  if (storage::is_reportable(error)) {
    obs::capture_message("tracker", {{"error_type", "DbError"}, {"error_code", std::to_string(error.code())}},
                         error.text(), obs::Level::error);
  }
}

void discard_window(std::optional<TrackedWindow>& slot) {
  auto window = std::exchange(slot, std::nullopt);
  if (!window) return;
  auto closed = window->tracker.close();
  if (closed && window->keeper) persist_activity(*window->keeper, *closed);
}

}  // namespace trackers
