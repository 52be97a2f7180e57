#pragma once
// Whether another window the compositor knows of is drawn over part of the focused one: a crop of
// the monitor's picture would then hold that window's pixels. Surfaces the compositor's IPC does
// not list (sway's layer-shell notifications and panels, popup menus) are beyond it. Backend-internal.
#include <vector>

#include "platform/wlroots/window_place.h"

namespace platform::wlroots {

// A window shown on a monitor, as the compositor's IPC lists it.
struct ShownWindow {
  LayoutRect box;
  bool floating = false;
  bool fullscreen = false;
};

// Whether the two boxes share any pixel (boxes that only touch do not).
bool boxes_overlap(const LayoutRect& a, const LayoutRect& b);

// Whether `other` may lie over part of `window`. Floating and full-screen windows may be above any
// window; a tiled one is below a floating or full-screen window. Which of two floating windows is
// on top is not trusted: the stacking the IPC gives may be a frame ahead of the picture.
bool may_lie_over(const ShownWindow& other, const ShownWindow& window);

// Whether any of `others` (every shown window but `window`) may lie over it.
bool anything_over(const ShownWindow& window, const std::vector<ShownWindow>& others);

}  // namespace platform::wlroots
