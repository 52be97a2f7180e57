#pragma once
// Judging a cropped window shot by the compositor's layout events. A compositor's IPC tells the
// new layout as soon as it decides it, while its picture shows the old one until the windows have
// drawn themselves at their new sizes: sway holds the change back for up to 200 ms for that, a slow
// program takes longer still, Hyprland animates the move over a few hundred ms. So the places read
// before and after a capture can agree while the picture between them shows another layout. A crop
// is kept only when no event came between the two looks and the last change was at least the settle
// time before the capture. Backend-internal.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::wlroots {

using LayoutClock = std::chrono::steady_clock;

// Long enough for sway's wait for redrawn windows and Hyprland's default window animations, with
// room for a busy machine; short enough to wait out once before a shot.
constexpr std::chrono::milliseconds kLayoutSettleTime{1000};

// What the events connection has heard so far.
struct LayoutStamp {
  bool heard = false;     // subscribed and listening
  bool arriving = false;  // an event is on its way in and not yet read
  std::uint64_t changes = 0;
  std::optional<LayoutClock::time_point> last_change;
};

enum class LayoutVerdict { steady, not_heard, changed_meanwhile, settling };

// The verdict on a crop captured from `capture_start` between the two stamps.
LayoutVerdict judge_layout(const LayoutStamp& before, const LayoutStamp& after,
                           LayoutClock::time_point capture_start);

// Whether an event moves or restacks windows: a title, a mark, an urgency hint or a keyboard
// layout does not. An unreadable event does.
bool sway_event_moves_windows(std::uint32_t type, std::string_view payload);
bool hyprland_event_moves_windows(std::string_view line);  // "name>>data"

}  // namespace platform::wlroots
