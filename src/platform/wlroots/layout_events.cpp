#include "platform/wlroots/layout_events.h"

#include <algorithm>
#include <array>

#include "platform/wlroots/ipc_json.h"
#include "util/bounded_json.h"

namespace platform::wlroots {
namespace {

constexpr std::uint32_t kSwayEvent = 0x80000000u;
constexpr std::uint32_t kSwayWorkspaceEvent = kSwayEvent | 0;
constexpr std::uint32_t kSwayOutputEvent = kSwayEvent | 1;
constexpr std::uint32_t kSwayWindowEvent = kSwayEvent | 3;

template <std::size_t n>
bool among(std::string_view name, const std::array<std::string_view, n>& names) {
  return std::ranges::find(names, name) != names.end();
}

}  // namespace

LayoutVerdict judge_layout(const LayoutStamp& before, const LayoutStamp& after,
                           LayoutClock::time_point capture_start) {
  if (!before.heard || !after.heard) return LayoutVerdict::not_heard;
  if (before.arriving || after.arriving || before.changes != after.changes)
    return LayoutVerdict::changed_meanwhile;
  if (before.last_change && capture_start - *before.last_change < kLayoutSettleTime)
    return LayoutVerdict::settling;
  return LayoutVerdict::steady;
}

bool sway_event_moves_windows(std::uint32_t type, std::string_view payload) {
  if (type == kSwayOutputEvent) return true;
  if (type != kSwayWorkspaceEvent && type != kSwayWindowEvent) return false;
  const auto event = util::parse_bounded_json(payload);
  const auto change = text_at(event.value, "change");
  if (!change) return true;
  if (type == kSwayWorkspaceEvent) return *change != "urgent" && *change != "rename";
  return !among(*change, std::array<std::string_view, 3>{"title", "mark", "urgent"});
}

bool hyprland_event_moves_windows(std::string_view line) {
  const auto name = line.substr(0, line.find(">>"));
  return !among(name, std::array<std::string_view, 6>{"windowtitle", "windowtitlev2", "activelayout",
                                                      "submap", "urgent", "bell"});
}

}  // namespace platform::wlroots
