#include "platform/x11/x11_probes.h"

#include <algorithm>

#include "obs/log.h"
#include "platform/desktop_defaults.h"

// Xlib defines Status as a macro: X headers come after ours.
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/image_conversion.h"
#include "platform/x11/key_counter.h"
#include "platform/x11/redraw_watch.h"
#include "platform/x11/window_layout.h"
#include "platform/x11/window_properties.h"
#include "platform/x11/window_shot.h"
#include "platform/x11/x_connection.h"

namespace platform {
namespace {

std::string atom_name(Display* display, Atom atom) {
  char* name = atom == None ? nullptr : XGetAtomName(display, atom);
  if (!name) return {};
  std::string text = name;
  XFree(name);
  return text;
}

bool query_monitors_support(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

std::vector<DisplayInfo> randr_monitors(const XConnection& x) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(x.display(), x.root(), True, &count);
  std::vector<DisplayInfo> displays;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& monitor = monitors[i];
    if (monitor.width <= 0 || monitor.height <= 0) continue;
    displays.push_back(DisplayInfo{.name = atom_name(x.display(), monitor.name),
                                   .x = monitor.x,
                                   .y = monitor.y,
                                   .width = static_cast<std::uint32_t>(monitor.width),
                                   .height = static_cast<std::uint32_t>(monitor.height),
                                   .primary = monitor.primary != 0});
  }
  if (monitors) XRRFreeMonitors(monitors);
  // The primary monitor comes first, as the main display does elsewhere.
  std::stable_partition(displays.begin(), displays.end(), [](const DisplayInfo& d) { return d.primary; });
  return displays;
}

// Client windows bottom to top: the window manager's stacking list, or without a window
// manager the root's children that name their application.
std::vector<Window> stacked_clients(const XConnection& x) {
  if (auto stacking = read_longs(x, x.root(), x.atoms().net_client_list_stacking, XA_WINDOW)) {
    return std::vector<Window>(stacking->begin(), stacking->end());
  }
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> clients;
  if (!XQueryTree(x.display(), x.root(), &root, &parent, &children, &count)) return clients;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(x.display(), children[i], &hint)) {
      XFree(hint.res_name);
      XFree(hint.res_class);
      clients.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return clients;
}

std::optional<WindowInfo> describe_window(const XConnection& x, Window window, std::int64_t z) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display(), window, &attributes)) return std::nullopt;
  int root_x = 0;
  int root_y = 0;
  Window child = None;
  if (!XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &root_x, &root_y, &child))
    return std::nullopt;
  WindowInfo info{.id = window,
                  .title = window_title(x, window),
                  .pid = window_pid(x, window),
                  .minimised = window_minimised(x, window, attributes),
                  .z = z,
                  .x = root_x,
                  .y = root_y,
                  .width = static_cast<std::uint32_t>(attributes.width),
                  .height = static_cast<std::uint32_t>(attributes.height)};
  info.app_name = application_name(window_class(x, window), info.pid);
  return info;
}

}  // namespace

X11Probes::X11Probes() {
  std::string why;
  connection_ = XConnection::open(why);
  if (!connection_) {
    obs::log(obs::Level::warning, "tracker", why + ": window, idle and screen probes report nothing");
  } else {
    int event_base = 0;
    int error_base = 0;
    has_screensaver_ = XScreenSaverQueryExtension(connection_->display(), &event_base, &error_base);
    if (!has_screensaver_) {
      obs::log(obs::Level::warning, "tracker",
               "the X server has no screen saver extension: idle time unknown");
    }
    has_monitors_ = query_monitors_support(connection_->display());
    has_composite_ = composite_supported(connection_->display());
    redraws_ = RedrawWatch::start();
  }
  key_counter_ = std::make_unique<KeyCounter>();
}

X11Probes::~X11Probes() = default;

XConnection* X11Probes::usable() {
  if (!connection_) return nullptr;
  if (connection_->alive()) return connection_.get();
  if (!loss_logged_) {
    obs::log(obs::Level::warning, "tracker", "the X connection was lost: probes report nothing");
    loss_logged_ = true;
  }
  return nullptr;
}

std::optional<double> X11Probes::idle_seconds() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  if (!x || !has_screensaver_) return std::nullopt;
  XScreenSaverInfo info{};
  if (!XScreenSaverQueryInfo(x->display(), x->root(), &info)) return std::nullopt;
  return static_cast<double>(info.idle) / 1000.0;
}

std::optional<FrontWindow> X11Probes::front_window() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  if (!x) return std::nullopt;
  const auto active = read_longs(*x, x->root(), x->atoms().net_active_window, XA_WINDOW);
  if (!active || active->empty() || active->front() == None) return std::nullopt;
  const Window window = active->front();
  const auto pid = window_pid(*x, window);
  const WindowClass names = window_class(*x, window);
  FrontWindow front{.app_name = application_name(names, pid),
                    .title = window_title(*x, window),
                    .pid = pid.value_or(0),
                    .instance = names.instance};
  if (front.app_name.empty()) return std::nullopt;
  return front;
}

std::vector<CapabilityRow> X11Probes::session_rows() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  if (!x) return {};
  const Atom wm_check = XInternAtom(x->display(), "_NET_SUPPORTING_WM_CHECK", False);
  if (read_longs(*x, x->root(), x->atoms().net_active_window, XA_WINDOW) ||
      read_longs(*x, x->root(), wm_check, XA_WINDOW))
    return {};
  return {CapabilityRow{.key = "desktop",
                        .label = "Desktop support",
                        .description =
                            "This desktop does not tell which window is in front (no window manager "
                            "runs): nothing is recorded.",
                        .state = CapabilityState::unavailable,
                        .required = false,
                        .can_request = false,
                        .can_open_settings = false,
                        .reason = "no_window_manager"}};
}

std::uint32_t X11Probes::key_down_count() {
  return key_counter_->count();
}

util::Result<std::vector<DisplayInfo>> X11Probes::displays() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  if (!x) return std::vector<DisplayInfo>{};
  std::vector<DisplayInfo> displays;
  if (has_monitors_) displays = randr_monitors(*x);
  if (displays.empty()) {
    const Box screen = screen_box(*x);
    displays.push_back(DisplayInfo{.name = "screen",
                                   .width = static_cast<std::uint32_t>(screen.width),
                                   .height = static_cast<std::uint32_t>(screen.height),
                                   .primary = true});
  }
  return displays;
}

util::Result<RgbaImage> X11Probes::capture_display(const DisplayInfo& display) {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  if (!x) return util::err("no X display");
  const Box wanted{display.x, display.y, static_cast<int>(display.width), static_cast<int>(display.height)};
  const Box area = intersect(wanted, screen_box(*x));
  if (area.empty()) return util::err("display " + display.name + " is off screen");
  return capture_rectangle(x->display(), x->root(), area.x, area.y, area.width, area.height);
}

util::Result<std::vector<WindowInfo>> X11Probes::windows() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  std::vector<WindowInfo> windows;
  if (!x) return windows;
  const std::vector<Window> clients = stacked_clients(*x);
  for (std::size_t z = 0; z < clients.size(); ++z) {
    if (auto info = describe_window(*x, clients[z], static_cast<std::int64_t>(z)))
      windows.push_back(std::move(*info));
  }
  return windows;
}

util::Result<RgbaImage> X11Probes::capture_window(std::uint64_t window_id) {
  const Window window = static_cast<Window>(window_id);
  bool composited = false;
  {
    std::lock_guard lock(mutex_);
    XConnection* x = usable();
    if (!x) return util::err("no X display");
    composited = has_composite_ && compositing_manager_runs(*x);
  }
  if (composited) {
    auto picture = shot_after_redraw(window, /*own_picture=*/true);
    // Not redirected (a compositing manager may leave a full-screen window alone): checked below.
    if (picture || picture.error() == kKeepsResizingRefusal || picture.error() == kResizedRefusal)
      return kept(std::move(picture));
  }
  auto crop = shot_after_redraw(window, /*own_picture=*/false);
  if (!crop && (crop.error() == kCoveredRefusal || crop.error() == kMovedRefusal)) {
    refusals_.refused("screenshot",
                      crop.error() + ", and no compositing manager keeps the window's own picture");
  }
  return kept(std::move(crop));
}

// A window's picture is only as new as its last drawing: a part it grew by, or one just uncovered
// on the screen, shows what lay there before until the program draws it. Looks again after the
// shot: a change in between drops it.
util::Result<RgbaImage> X11Probes::shot_after_redraw(Window window, bool own_picture) {
  if (!redraws_) return refuse_once("the X server's window changes are not heard");
  // A crop of a covered window is refused at once: no drawing uncovers it.
  const auto target_now = [&]() -> util::Result<ShotTarget> {
    std::lock_guard lock(mutex_);
    XConnection* x = usable();
    auto target = x ? shot_target(*x, window, !own_picture) : std::nullopt;
    if (!target) return util::err("window not found");
    const auto layout = own_picture ? std::nullopt : read_layout(*x, window);
    if (layout && layout->covered()) return util::err(std::string(kCoveredRefusal));
    return *target;
  };
  const auto give_up = RedrawClock::now() + 2 * kRedrawSettleTime;
  std::optional<RedrawLook> before;
  Window top_level = None;
  for (;;) {
    auto first = target_now();
    if (!first) return std::move(first).take_error();
    top_level = first->top_level;
    before = redraws_->look(top_level);
    if (!before) return refuse_once("the X server's window changes are not heard");
    // Read after the look, so that no change the look did not see shaped it.
    auto target = target_now();
    if (!target) return std::move(target).take_error();
    if (target->top_level != top_level) continue;
    const auto since = own_picture ? before->last_resize : before->last_move;
    const auto& drawn = own_picture ? before->drawn_since_resize : before->drawn_since_move;
    const auto now = RedrawClock::now();
    if (now - since >= kRedrawSettleTime || drawn.covers(target->area)) break;
    if (now >= give_up)
      return refuse_once(std::string(own_picture ? kKeepsResizingRefusal : kKeepsMovingRefusal));
    redraws_->wait_for_news(std::min(give_up, since + kRedrawSettleTime));
  }
  util::Result<RgbaImage> shot = util::err("no X display");
  {
    std::lock_guard lock(mutex_);
    if (XConnection* x = usable())
      shot = own_picture ? platform::own_picture(*x, window) : checked_crop(*x, window);
  }
  if (!shot) return shot;
  const auto after = redraws_->look(top_level);
  if (!after) return refuse_once("the X server's window changes are not heard");
  if (own_picture && after->resizes != before->resizes) return refuse_once(std::string(kResizedRefusal));
  if (!own_picture && after->moves != before->moves) return util::err(std::string(kMovedRefusal));
  return shot;
}

util::Error X11Probes::refuse_once(const std::string& why) {
  refusals_.refused("screenshot", why);
  return util::err(why);
}

util::Result<RgbaImage> X11Probes::kept(util::Result<RgbaImage> image) {
  if (image) refusals_.kept();
  return image;
}

WindowShotKind X11Probes::window_shot_kind() {
  std::lock_guard lock(mutex_);
  XConnection* x = usable();
  const bool composited = x && has_composite_ && compositing_manager_runs(*x);
  return composited ? WindowShotKind::own_picture : WindowShotKind::checked_crop;
}

util::Result<void> X11Probes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState X11Probes::browser_automation_status(bool /*ask: nothing to ask on Linux*/) {
  return detected_chrome_status();
}

}  // namespace platform
