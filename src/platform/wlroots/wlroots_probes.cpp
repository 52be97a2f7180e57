#include "platform/wlroots/wlroots_probes.h"

#include <algorithm>
#include "obs/log.h"
#include "platform/desktop_defaults.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wlroots/foreign_toplevels.h"
#include "platform/wlroots/screencopy.h"
#include "platform/wlroots/sway_ipc.h"

namespace platform {
namespace {

// The window this thread was last told is in front, per probes object: windows() lists only that
// one, so that a window that came forward between the caller's privacy check and its list (and may
// share the "no pid" of the window checked) is never taken for it.
thread_local std::pair<const void*, std::uint64_t> last_front_seen{nullptr, 0};

std::string sway_socket_path() {
  const char* path = std::getenv("SWAYSOCK");
  return path && *path == '/' ? path : "";
}

}  // namespace

WlrootsProbes::WlrootsProbes()
    : session_(wayland::WaylandSession::connect()), sway_socket_(sway_socket_path()) {
  if (!session_) return;
  toplevels_ = wlroots::ForeignToplevels::create(*session_);
  idle_ = wayland::IdleWatch::create(*session_);
  offers_screencopy_ = session_->offers("zwlr_screencopy_manager_v1");
  obs::log(obs::Level::info, "wayland",
           std::string("wlroots: window list ") + (toplevels_ ? "yes" : "not offered") + ", idle " +
               (idle_ ? idle_->protocol() : "not offered") + ", screen copy " +
               (offers_screencopy_ ? "yes" : "not offered") + ", pids " +
               (sway_socket_.empty() ? "not given" : "from sway"));
  session_->roundtrip();  // the windows open now
  session_->start();
}

WlrootsProbes::~WlrootsProbes() {
  if (session_) session_->stop();
  toplevels_.reset();
  idle_.reset();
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
  return FrontWindow{
      .app_name = active->app_id, .title = active->title, .pid = pid_of(active->id, active->app_id)};
}

// sway is asked once per window: a window's process does not change.
std::uint64_t WlrootsProbes::pid_of(std::uint64_t toplevel_id, const std::string& app_id) {
  if (sway_socket_.empty()) return 0;
  std::lock_guard lock(pid_mutex_);
  if (auto known = pids_.find(toplevel_id); known != pids_.end()) return known->second;
  auto focused = wlroots::ask_sway_for_focus(sway_socket_);
  // Focus may have moved on since the window list's event: keep only an answer about this window.
  if (!focused || focused->app_id != app_id || focused->pid == 0) return 0;
  if (pids_.size() > 4096) pids_.clear();
  pids_[toplevel_id] = focused->pid;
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
  auto displays = this->displays();
  if (!displays || displays->empty()) return windows;
  const DisplayInfo& screen = displays->front();
  windows.push_back({.id = active->id,
                     .app_name = active->app_id,
                     .title = active->title,
                     .pid = pid_of(active->id, active->app_id),
                     .minimised = false,
                     .z = 0,
                     .x = screen.x,
                     .y = screen.y,
                     .width = screen.width,
                     .height = screen.height});
  return windows;
}

// The window's monitor, taken only while that window is still in front: another application
// (a privacy app, say) may have come forward since the list was read.
util::Result<RgbaImage> WlrootsProbes::capture_window(std::uint64_t window_id) {
  const auto is_front = [&] {
    auto active = toplevels_ ? toplevels_->active() : std::nullopt;
    return active && active->id == window_id;
  };
  if (!is_front()) return util::err("window not found");
  auto displays = this->displays();
  if (!displays) return std::move(displays).take_error();
  if (displays->empty()) return util::err("no monitor");
  auto image = capture_display(displays->front());
  if (image && !is_front()) return util::err("the window left the front during the shot");
  return image;
}

util::Status WlrootsProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState WlrootsProbes::browser_automation_status(bool /*ask*/) {
  return detected_chrome_status();
}

}  // namespace platform
