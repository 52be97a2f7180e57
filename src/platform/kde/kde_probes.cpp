#include "platform/kde/kde_probes.h"

#include "obs/log.h"
#include "platform/desktop_defaults.h"
#include "platform/kde/kwin_screenshot.h"
#include "platform/kde/kwin_window_watch.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/outputs.h"

namespace platform {

KdeProbes::KdeProbes() : bus_(kde::SessionBus::connect()), wayland_(wayland::WaylandSession::connect()) {
  if (bus_) window_watch_ = std::make_unique<kde::KwinWindowWatch>(*bus_);
  if (wayland_) {
    idle_ = wayland::IdleWatch::create(*wayland_);
    obs::log(obs::Level::info, "kde",
             std::string("idle time ") + (idle_ ? std::string("from ") + idle_->protocol() : "not offered"));
    wayland_->start();
  }
}

KdeProbes::~KdeProbes() {
  if (wayland_) wayland_->stop();
  idle_.reset();
  window_watch_.reset();
}

std::optional<double> KdeProbes::idle_seconds() {
  if (!idle_ || !wayland_->alive()) return std::nullopt;
  return idle_->seconds();
}

std::optional<FrontWindow> KdeProbes::front_window() {
  auto active = window_watch_ ? window_watch_->active() : std::nullopt;
  if (!active) return std::nullopt;
  return FrontWindow{.app_name = active->app, .title = active->title, .pid = active->pid};
}

util::Result<std::vector<DisplayInfo>> KdeProbes::displays() {
  auto session = wayland::WaylandSession::connect();
  if (!session) return std::vector<DisplayInfo>{};
  return wayland::Outputs(*session).displays();
}

// By the output's name where the compositor gave one (wl_output 4), else by its area.
util::Result<RgbaImage> KdeProbes::capture_display(const DisplayInfo& display) {
  if (!bus_) return util::err("no session bus");
  if (!display.name.starts_with("output-")) return kde::capture_screen(bus_->connection(), display.name);
  return kde::capture_area(bus_->connection(), display.x, display.y, display.width, display.height);
}

util::Result<std::vector<WindowInfo>> KdeProbes::windows() {
  std::vector<WindowInfo> windows;
  auto active = window_watch_ ? window_watch_->active() : std::nullopt;
  if (!active || active->handle.empty()) return windows;
  std::lock_guard lock(handles_mutex_);
  if (handles_.size() > 256) handles_.clear();
  const std::uint64_t id = next_window_id_++;
  handles_[id] = active->handle;
  windows.push_back({.id = id,
                     .app_name = active->app,
                     .title = active->title,
                     .pid = active->pid,
                     .minimised = false,
                     .z = 0});
  return windows;
}

util::Result<RgbaImage> KdeProbes::capture_window(std::uint64_t window_id) {
  std::string handle;
  {
    std::lock_guard lock(handles_mutex_);
    auto found = handles_.find(window_id);
    if (found == handles_.end()) return util::err("window not found");
    handle = found->second;
  }
  if (!bus_) return util::err("no session bus");
  return kde::capture_window(bus_->connection(), handle);
}

util::Status KdeProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState KdeProbes::browser_automation_status(bool /*ask*/) {
  return detected_chrome_status();
}

}  // namespace platform
