#pragma once
// Where a compositor's IPC says the focused window is, and the arithmetic that cuts exactly that
// window out of its monitor's picture. Backend-internal; no Wayland header.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rgba_image.h"
#include "util/result.h"

namespace platform::wlroots {

// A rectangle in the compositor's layout space (logical pixels, all monitors side by side).
struct LayoutRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct WindowPlace {
  std::string output;    // the monitor's name ("HEADLESS-2", "DP-1")
  LayoutRect window;     // the window with its borders
  LayoutRect monitor;    // the monitor's place
  double scale = 1;      // image pixels per logical pixel
  bool rotated = false;  // any output transform: the picture is not laid out as the layout is
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The focused window as the compositor's IPC tells it.
struct FocusedWindow {
  std::string app_id;  // the Wayland app_id, else the X11 class
  std::optional<std::string> title;
  std::uint64_t pid = 0;             // 0 when not told
  std::optional<WindowPlace> place;  // none for an empty workspace or an unreadable answer
  // Whether another window the compositor lists may lie over part of this one; none when the
  // answer does not tell.
  std::optional<bool> covered;
};

// A rectangle of image pixels.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The window's pixels within its monitor's picture, rounded inwards so that no pixel of a
// neighbour is included; none when the window is not wholly on that monitor, is empty, or the
// monitor is rotated.
std::optional<PixelBox> window_pixels(const WindowPlace& place);

// Whether a picture of `width` x `height` pixels is the monitor the place describes at its scale:
// where it is not, a box worked out from the layout would land on other windows.
bool is_picture_of_monitor(const WindowPlace& place, int width, int height);

// The box out of the monitor's picture; an error when it does not lie within it.
util::Result<RgbaImage> cut_out(const RgbaImage& monitor, const PixelBox& box);

}  // namespace platform::wlroots
