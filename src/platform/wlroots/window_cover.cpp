#include "platform/wlroots/window_cover.h"

#include <algorithm>

namespace platform::wlroots {

bool boxes_overlap(const LayoutRect& a, const LayoutRect& b) {
  // Written so that a box with a NaN overlaps: an unreadable box is not taken as clear.
  return !(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y);
}

bool may_lie_over(const ShownWindow& other, const ShownWindow& window) {
  if (!boxes_overlap(other.box, window.box)) return false;
  if (other.floating || other.fullscreen) return true;
  return !window.floating && !window.fullscreen;
}

bool anything_over(const ShownWindow& window, const std::vector<ShownWindow>& others) {
  return std::ranges::any_of(others, [&](const ShownWindow& other) { return may_lie_over(other, window); });
}

}  // namespace platform::wlroots
