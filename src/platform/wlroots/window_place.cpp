#include "platform/wlroots/window_place.h"

#include <cmath>
#include <cstring>

namespace platform::wlroots {
namespace {

// Layout numbers times a fractional scale land a hair off whole pixels.
constexpr double kSlack = 1e-6;

bool within(const LayoutRect& inner, const LayoutRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

std::optional<PixelBox> window_pixels(const WindowPlace& place) {
  const LayoutRect& w = place.window;
  if (place.rotated || !(place.scale > 0) || !(w.width > 0) || !(w.height > 0) || !within(w, place.monitor)) {
    return std::nullopt;
  }
  const double left = std::ceil((w.x - place.monitor.x) * place.scale - kSlack);
  const double top = std::ceil((w.y - place.monitor.y) * place.scale - kSlack);
  const double right = std::floor((w.x + w.width - place.monitor.x) * place.scale + kSlack);
  const double bottom = std::floor((w.y + w.height - place.monitor.y) * place.scale + kSlack);
  if (right <= left || bottom <= top || right > 1e6 || bottom > 1e6) return std::nullopt;
  return PixelBox{.x = static_cast<int>(left),
                  .y = static_cast<int>(top),
                  .width = static_cast<int>(right - left),
                  .height = static_cast<int>(bottom - top)};
}

bool is_picture_of_monitor(const WindowPlace& place, int width, int height) {
  // A fractional scale rounds the monitor's size either way.
  return std::abs(place.monitor.width * place.scale - width) < 1 + kSlack &&
         std::abs(place.monitor.height * place.scale - height) < 1 + kSlack;
}

util::Result<RgbaImage> cut_out(const RgbaImage& monitor, const PixelBox& box) {
  if (box.x < 0 || box.y < 0 || box.width <= 0 || box.height <= 0 || box.x + box.width > monitor.width ||
      box.y + box.height > monitor.height) {
    return util::err("the window's box lies outside its monitor's picture");
  }
  RgbaImage window{.width = box.width, .height = box.height, .stride = box.width * 4};
  window.pixels.resize(static_cast<std::size_t>(window.stride) * static_cast<std::size_t>(box.height));
  for (int row = 0; row < box.height; ++row) {
    const std::uint8_t* from =
        monitor.pixels.data() +
        static_cast<std::size_t>(box.y + row) * static_cast<std::size_t>(monitor.stride) +
        static_cast<std::size_t>(box.x) * 4;
    std::memcpy(window.pixels.data() + static_cast<std::size_t>(row) * window.stride, from,
                static_cast<std::size_t>(window.stride));
  }
  return window;
}

}  // namespace platform::wlroots
