#include "tray/tracking_state.h"

#include "platform/probes.h"
#include "trackers/tracker_control.h"

namespace tray {

std::string_view to_text(TrackingState state) {
  switch (state) {
    case TrackingState::tracking:
      return "tracking";
    case TrackingState::idle:
      return "idle";
    case TrackingState::paused:
      return "paused";
    case TrackingState::stopped:
      return "stopped";
  }
  return "tracking";
}

std::string_view to_text(TrayIcon icon) {
  switch (icon) {
    case TrayIcon::tracking:
      return "tracking";
    case TrayIcon::idle:
      return "idle";
    case TrayIcon::paused:
      return "paused";
  }
  return "tracking";
}

TrayIcon icon_for(TrackingState state) {
  switch (state) {
    case TrackingState::idle:
      return TrayIcon::idle;
    case TrackingState::paused:
    case TrackingState::stopped:
      return TrayIcon::paused;
    case TrackingState::tracking:
      break;
  }
  return TrayIcon::tracking;
}

std::string_view tooltip_key(TrackingState state, bool task_mode) {
  switch (state) {
    case TrackingState::idle:
      return task_mode ? "tip_task_idle" : "tip_idle";
    case TrackingState::paused:
      return "tip_paused";
    case TrackingState::stopped:
      return "tip_stopped";
    case TrackingState::tracking:
      break;
  }
  return "tip_tracking";
}

TrackingState decide_state(const TrayScope& scope, const trackers::TrackerControl* control,
                           platform::Probes* probes) {
  if (scope.task_mode && !scope.timer) return TrackingState::stopped;
  double threshold = 60.0;
  if (control) {
    if (!scope.task_mode && control->paused.load()) return TrackingState::paused;
    threshold = static_cast<double>(control->idle_threshold_s.load());
  }
  if (!probes) return TrackingState::tracking;  // unknown idle time
  const auto ask = [probes] { return probes->idle_seconds(); };
  auto idle = control ? control->latest_idle.at_or_ask(control->clock().now_monotonic(), ask) : ask();
  return idle.value_or(0.0) >= threshold ? TrackingState::idle : TrackingState::tracking;
}

}  // namespace tray
