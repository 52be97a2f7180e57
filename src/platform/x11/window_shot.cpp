#include "platform/x11/window_shot.h"

#include <optional>
#include <string>

// Xlib defines Status as a macro: X headers come after ours.
#include <X11/extensions/Xcomposite.h>

#include "platform/x11/image_conversion.h"
#include "platform/x11/window_layout.h"

namespace platform {
namespace {

// The pixmap Composite keeps for a redirected window, named for one read and freed after it.
class NamedPixmap {
 public:
  NamedPixmap(Display* display, Window window)
      : display_(display), pixmap_(XCompositeNameWindowPixmap(display, window)) {}
  ~NamedPixmap() { XFreePixmap(display_, pixmap_); }
  NamedPixmap(const NamedPixmap&) = delete;
  NamedPixmap& operator=(const NamedPixmap&) = delete;
  Pixmap get() const { return pixmap_; }

 private:
  Display* display_;
  Pixmap pixmap_;
};

// A window and the top-level (child of the root) that holds it, with its place in it.
struct InTopLevel {
  Window top = None;
  XWindowAttributes attributes{};
  XWindowAttributes top_attributes{};
  Box offset;
};

std::optional<InTopLevel> in_top_level(const XConnection& x, Window window) {
  const auto top = top_level_of(x, window);
  InTopLevel found;
  Window child = None;
  if (!top || !XGetWindowAttributes(x.display(), window, &found.attributes) ||
      !XGetWindowAttributes(x.display(), *top, &found.top_attributes) ||
      !XTranslateCoordinates(x.display(), window, *top, 0, 0, &found.offset.x, &found.offset.y, &child)) {
    return std::nullopt;
  }
  found.top = *top;
  return found;
}

}  // namespace

bool composite_supported(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XCompositeQueryExtension(display, &event_base, &error_base) &&
         XCompositeQueryVersion(display, &major, &minor) && (major > 0 || minor >= 2);
}

bool compositing_manager_runs(const XConnection& x) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x.display()));
  const Atom selection = XInternAtom(x.display(), name.c_str(), False);
  return XGetSelectionOwner(x.display(), selection) != None;
}

std::optional<ShotTarget> shot_target(const XConnection& x, Window window, bool on_screen_only) {
  const auto found = in_top_level(x, window);
  if (!found) return std::nullopt;
  const auto& [top, attributes, top_attributes, offset] = *found;
  const int border = top_attributes.border_width;
  Box area =
      intersect({offset.x, offset.y, attributes.width, attributes.height},
                {-border, -border, top_attributes.width + 2 * border, top_attributes.height + 2 * border});
  if (on_screen_only) {
    const Box screen = screen_box(x);
    area = intersect(area, {screen.x - top_attributes.x - border, screen.y - top_attributes.y - border,
                            screen.width, screen.height});
  }
  return ShotTarget{.top_level = top, .area = area};
}

util::Result<RgbaImage> own_picture(const XConnection& x, Window window) {
  const auto found = in_top_level(x, window);
  if (!found) return util::err("window not found");
  const auto& [top, attributes, top_attributes, offset] = *found;
  if (attributes.map_state != IsViewable) return util::err("window is not viewable");
  // The top-level's pixmap holds its border too, and every window inside it.
  const int border = top_attributes.border_width;
  const Box pixmap{0, 0, top_attributes.width + 2 * border, top_attributes.height + 2 * border};
  const Box area =
      intersect({offset.x + border, offset.y + border, attributes.width, attributes.height}, pixmap);
  if (area.empty()) return util::err("window lies outside its frame");
  const NamedPixmap named(x.display(), top);
  return capture_rectangle(x.display(), named.get(), area.x, area.y, area.width, area.height,
                           top_attributes.visual);
}

util::Result<RgbaImage> checked_crop(const XConnection& x, Window window) {
  const auto before = read_layout(x, window);
  XWindowAttributes attributes{};
  if (!before || !XGetWindowAttributes(x.display(), window, &attributes))
    return util::err("window not found");
  if (attributes.map_state != IsViewable) return util::err("window is not viewable");
  if (before->covered()) return util::err(std::string(kCoveredRefusal));
  // The server only hands out the part of a window that lies on the screen.
  const Box area = intersect(before->box, screen_box(x));
  if (area.empty()) return util::err("window is off screen");
  auto image = capture_rectangle(x.display(), window, area.x - before->box.x, area.y - before->box.y,
                                 area.width, area.height);
  if (!image) return image;
  if (read_layout(x, window) != before) return util::err(std::string(kMovedRefusal));
  return image;
}

}  // namespace platform
