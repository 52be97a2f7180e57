#include "platform/wlroots/wlroots_probes.h"

#include <algorithm>
#include <thread>

#include "obs/log.h"
#include "platform/desktop_defaults.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/outputs.h"
#include "platform/wlroots/foreign_toplevels.h"
#include "platform/wlroots/hyprland_ipc.h"
#include "platform/wlroots/layout_watch.h"
#include "platform/wlroots/screencopy.h"
#include "platform/wlroots/sway_ipc.h"
#include "platform/wlroots/window_cover.h"
#include "platform/wlroots/window_place.h"
#include "platform/wlroots/xwayland_windows.h"

namespace platform {
namespace {

// The window this thread was last told is in front, per probes object: windows() lists only that
// one, so that a window that came forward between the caller's privacy check and its list (and may
// share the "no pid" of the window checked) is never taken for it.
thread_local std::pair<const void*, std::uint64_t> last_front_seen{nullptr, 0};

// Why a window is not wholly on its monitor: it reaches onto another monitor, or off the screen.
std::string off_its_monitor(const wlroots::WindowPlace& place, const std::vector<DisplayInfo>& monitors) {
  const bool spans = std::ranges::any_of(monitors, [&](const DisplayInfo& monitor) {
    const wlroots::LayoutRect box{static_cast<double>(monitor.x), static_cast<double>(monitor.y),
                                  static_cast<double>(monitor.width), static_cast<double>(monitor.height)};
    return monitor.name != place.output && wlroots::boxes_overlap(box, place.window);
  });
  return spans ? "the window spans monitors" : "the window lies partly off its monitor";
}

std::string sway_socket_path() {
  const char* path = std::getenv("SWAYSOCK");
  return path && *path == '/' ? path : "";
}

}  // namespace

WlrootsProbes::WlrootsProbes()
    : session_(wayland::WaylandSession::connect()),
      sway_socket_(sway_socket_path()),
      hyprland_socket_(sway_socket_.empty() ? wlroots::hyprland_socket_path() : "") {
  if (!session_) return;
  if (!sway_socket_.empty()) layout_ = wlroots::LayoutWatch::of_sway(sway_socket_);
  if (!hyprland_socket_.empty())
    layout_ = wlroots::LayoutWatch::of_hyprland(wlroots::hyprland_event_socket_path(hyprland_socket_));
  outputs_ = std::make_unique<wayland::Outputs>(*session_);
  outputs_->follow(*session_);
  if (layout_) outputs_->on_change([layout = layout_.get()] { layout->changed(); });
  toplevels_ = wlroots::ForeignToplevels::create(*session_);
  idle_ = wayland::IdleWatch::create(*session_);
  offers_screencopy_ = session_->offers("zwlr_screencopy_manager_v1");
  obs::log(obs::Level::info, "wayland",
           std::string("wlroots: window list ") + (toplevels_ ? "yes" : "not offered") + ", idle " +
               (idle_ ? idle_->protocol() : "not offered") + ", screen copy " +
               (offers_screencopy_ ? "yes" : "not offered") + ", pids " +
               (sway_socket_.empty() ? "not given" : "from sway") + ", window places " +
               (!sway_socket_.empty()       ? "from sway"
                : !hyprland_socket_.empty() ? "from Hyprland"
                                            : "not given"));
  session_->roundtrip();  // the windows open now
  session_->start();
}

WlrootsProbes::~WlrootsProbes() {
  if (session_) session_->stop();  // before the layout watch the outputs' listener calls goes
  layout_.reset();
  toplevels_.reset();
  idle_.reset();
  outputs_.reset();
}

std::optional<double> WlrootsProbes::idle_seconds() {
  if (!idle_ || !session_->alive()) return std::nullopt;
  return idle_->seconds();
}

std::optional<FrontWindow> WlrootsProbes::front_window() {
  if (!toplevels_ || !session_->alive()) return std::nullopt;
  auto active = toplevels_->active();
  if (!active || active->app_id.empty()) return std::nullopt;
  last_front_seen = {this, active->id};
  return FrontWindow{.app_name = active->app_id, .title = active->title, .pid = pid_of(*active)};
}

std::optional<wlroots::FocusedWindow> WlrootsProbes::ask_for_focus() const {
  if (!sway_socket_.empty()) return wlroots::ask_sway_for_focus(sway_socket_);
  if (!hyprland_socket_.empty()) return wlroots::ask_hyprland_for_focus(hyprland_socket_);
  return std::nullopt;
}

// sway is asked once per window: a window's process does not change.
std::uint64_t WlrootsProbes::pid_of(const wlroots::Toplevel& window) {
  if (sway_socket_.empty()) return 0;
  std::lock_guard lock(pid_mutex_);
  if (auto known = pids_.find(window.id); known != pids_.end()) return known->second;
  auto focused = wlroots::ask_sway_for_focus(sway_socket_);
  // Focus may have moved on since the window list's event: keep only an answer about this window.
  if (!focused || focused->app_id != window.app_id || focused->title != window.title || focused->pid == 0)
    return 0;
  if (pids_.size() > 4096) pids_.clear();
  pids_[window.id] = focused->pid;
  return focused->pid;
}

bool WlrootsProbes::screen_capture_allowed() {
  return offers_screencopy_;
}

util::Result<std::vector<DisplayInfo>> WlrootsProbes::displays() {
  if (!session_) return std::vector<DisplayInfo>{};
  return wlroots::list_outputs();
}

util::Result<RgbaImage> WlrootsProbes::capture_display(const DisplayInfo& display) {
  if (!offers_screencopy_) return util::err("the compositor offers no screen copy");
  return wlroots::copy_output(display);
}

util::Result<std::vector<WindowInfo>> WlrootsProbes::windows() {
  std::vector<WindowInfo> windows;
  auto active = toplevels_ && session_->alive() ? toplevels_->active() : std::nullopt;
  if (!active || active->app_id.empty() ||
      last_front_seen != std::pair<const void*, std::uint64_t>{this, active->id}) {
    return windows;
  }
  // The monitor it is on stands for its box: the box itself costs a question to the compositor.
  const auto monitor =
      active->outputs.size() == 1 ? outputs_->display_of(active->outputs.front()) : std::nullopt;
  const DisplayInfo screen = monitor.value_or(DisplayInfo{});
  windows.push_back({.id = active->id,
                     .app_name = active->app_id,
                     .title = active->title,
                     .pid = pid_of(*active),
                     .minimised = false,
                     .z = 0,
                     .x = screen.x,
                     .y = screen.y,
                     .width = screen.width,
                     .height = screen.height});
  return windows;
}

util::Error WlrootsProbes::refuse_once(const std::string& why) {
  refusals_.refused("screenshot", why);
  return util::err(why);
}

// Where the compositor's IPC places the window, checked against the window list: the same window,
// on the one monitor the list names.
util::Result<wlroots::WindowPlace> WlrootsProbes::place_of(const wlroots::Toplevel& window) {
  if (!window_capture_available()) return refuse_once("the compositor does not tell where windows are");
  if (window.outputs.size() > 1) return refuse_once("the window spans monitors");
  const auto monitor = window.outputs.empty() ? std::nullopt : outputs_->display_of(window.outputs.front());
  if (!monitor) return refuse_once("the window list names no monitor for the window");
  auto focused = ask_for_focus();
  if (!focused || focused->app_id != window.app_id || focused->title != window.title) {
    return util::err("the compositor's focus is on another window");
  }
  if (!focused->place) return refuse_once("the compositor does not tell the window's place");
  if (!focused->covered) return refuse_once("the compositor does not tell which windows are shown");
  if (*focused->covered) return refuse_once("another window lies over the window");
  const auto pop_up = wlroots::xwayland_pop_up_over(focused->place->window);
  if (!pop_up) return refuse_once("XWayland's windows cannot be read");
  if (*pop_up) return refuse_once("an X11 program's pop-up lies over the window");
  if (focused->place->output != monitor->name) return util::err("the window is moving between monitors");
  return *focused->place;
}

// A change just made (or arriving) is waited out once, so that a shot due then is taken from the
// new layout.
void WlrootsProbes::wait_for_settled_layout() {
  const auto stamp = layout_->stamp();
  const auto last_change = stamp.arriving ? wlroots::LayoutClock::now() : stamp.last_change;
  if (!last_change) return;
  const auto settled = *last_change + wlroots::kLayoutSettleTime;
  if (settled > wlroots::LayoutClock::now()) std::this_thread::sleep_until(settled);
}

// Taken only while the window stays in front at the same place with nothing over it, and the
// layout stood still from well before the capture until after it: another application (a privacy
// app, say) may come forward, or the window move, while the monitor is copied, and a picture lags
// the layout the compositor tells.
util::Result<RgbaImage> WlrootsProbes::capture_window(std::uint64_t window_id) {
  if (!layout_) return refuse_once("the compositor does not tell where windows are");
  wait_for_settled_layout();
  auto window = toplevels_ && session_->alive() ? toplevels_->active() : std::nullopt;
  if (!window || window->id != window_id) return util::err("window not found");
  const auto before = layout_->stamp();
  auto started = wlroots::LayoutClock::now();
  auto shot = crop_window(*window, started);
  if (!shot) return shot;
  const auto after = layout_->stamp();
  switch (wlroots::judge_layout(before, after, started)) {
    case wlroots::LayoutVerdict::steady:
      refusals_.kept();
      return shot;
    case wlroots::LayoutVerdict::not_heard:
      return refuse_once("the compositor's window events are not heard");
    case wlroots::LayoutVerdict::changed_meanwhile:
      return refuse_once("the layout changed during the shot");
    case wlroots::LayoutVerdict::settling:
      return refuse_once("the layout changed less than a settle time before the shot");
  }
  return refuse_once("the layout changed during the shot");
}

// The window's box out of its monitor's picture, when the compositor places it the same before and
// after the copy; `started` is when the copy was asked for.
util::Result<RgbaImage> WlrootsProbes::crop_window(const wlroots::Toplevel& window,
                                                   wlroots::LayoutClock::time_point& started) {
  const auto front = [&]() -> std::optional<wlroots::Toplevel> {
    auto active = toplevels_ && session_->alive() ? toplevels_->active() : std::nullopt;
    if (active && active->id == window.id) return active;
    return std::nullopt;
  };
  auto place = place_of(window);
  if (!place) return std::move(place).take_error();
  const auto box = wlroots::window_pixels(*place);
  if (!box)
    return refuse_once(place->rotated ? "the window's monitor is rotated"
                                      : off_its_monitor(*place, outputs_->displays()));
  started = wlroots::LayoutClock::now();
  auto image = capture_display(DisplayInfo{.name = place->output});
  if (!image) return image;
  if (!wlroots::is_picture_of_monitor(*place, image->width, image->height)) {
    return refuse_once("the monitor's picture is not the size its place and scale give");
  }
  const auto after = front();
  auto place_after =
      after ? place_of(*after) : util::Result<wlroots::WindowPlace>(util::err("window not found"));
  if (!place_after || *place_after != *place || after->outputs != window.outputs) {
    return util::err("the window left the front or moved during the shot");
  }
  return wlroots::cut_out(*image, *box);
}

util::Status WlrootsProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState WlrootsProbes::browser_automation_status(bool /*ask*/) {
  return detected_chrome_status();
}

}  // namespace platform
