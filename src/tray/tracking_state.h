#pragma once
// Whether working time is being recorded, as the tray shows it and tells the interface.
#include <cstdint>
#include <string_view>

#include "tray/tray_scope.h"

namespace platform {
class Probes;
}

namespace tray {

// The values are the indices the tray remembers between renders.
enum class TrackingState : std::uint8_t { tracking = 0, idle = 1, paused = 2, stopped = 3 };

// The three built-in images; stopped shares the paused one.
enum class TrayIcon { tracking, idle, paused };

std::string_view to_text(TrackingState state);  // the "tracking-state" payload
std::string_view to_text(TrayIcon icon);
TrayIcon icon_for(TrackingState state);
// The tooltip's text key (Part of the tray texts).
std::string_view tooltip_key(TrackingState state, bool task_mode);

// Task-timer mode without a timer: stopped. Outside it, paused while `control` is paused.
// Otherwise idle once the desktop has seen no input for the idle threshold (60 s without
// `control`), else tracking. Unknown idle time counts as recent input. The idle time is the
// activity recorder's reading of this second where it made one (`control`'s latest), else `probes`'.
TrackingState decide_state(const TrayScope& scope, const trackers::TrackerControl* control,
                           platform::Probes* probes);

}  // namespace tray
