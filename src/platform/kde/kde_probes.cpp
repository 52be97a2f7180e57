#include "platform/kde/kde_probes.h"

#include "obs/log.h"
#include "platform/desktop_defaults.h"
#include "platform/kde/kwin_screenshot.h"
#include "platform/kde/kwin_window_watch.h"
#include "platform/wayland/idle_watch.h"
#include "platform/wayland/outputs.h"

namespace platform {
namespace {

constexpr auto kAskAgainAfter = std::chrono::seconds(30);

}  // namespace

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

template <class Capture>
util::Result<RgbaImage> KdeProbes::noted(Capture capture) {
  if (!bus_) return util::err("no session bus");
  auto image = capture();
  const bool refused = !image && kde::refused_without_desktop_entry(image.error());
  if (!image && !refused) return image;
  std::lock_guard lock(authorized_mutex_);
  if (refused && authorized_ != false) {
    obs::log(obs::Level::warning, "kde",
             "KWin refuses our screenshots: it grants them only to an installed program whose desktop entry "
             "asks for them (" +
                 image.error() + ")");
  }
  authorized_ = !refused;
  return image;
}

bool KdeProbes::capture_authorized() {
  {
    // A refusal is asked again now and then: the program may have been installed meanwhile.
    std::lock_guard lock(authorized_mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (authorized_ && (*authorized_ || now - asked_at_ < kAskAgainAfter)) return *authorized_;
    asked_at_ = now;
  }
  (void)noted([this] { return kde::capture_area(bus_->connection(), 0, 0, 1, 1); });
  std::lock_guard lock(authorized_mutex_);
  return authorized_.value_or(true);  // KWin did not say: not refused
}

bool KdeProbes::screen_capture_allowed() {
  return bus_ && capture_authorized();
}

ScreenCaptureStatus KdeProbes::screen_capture_status() {
  if (!bus_) return {.can_request = false, .can_open_settings = false};
  if (capture_authorized()) return {.allowed = true};
  return {.can_request = false, .can_open_settings = false, .reason = "no_desktop_entry"};
}

std::vector<CapabilityRow> KdeProbes::session_rows() {
  if (!window_watch_) return {};
  const auto state = window_watch_->script_state();
  const char* reason = state == kde::ScriptState::unloaded ? "unloaded"
                       : state == kde::ScriptState::failed ? "error"
                                                           : "";
  return {CapabilityRow{
      .key = "kwin_script",
      .label = "KWin script",
      .description = "Tells VemtoTracking which application and window are in front. "
                     "Without it nothing is recorded on KDE Plasma.",
      .state = state == kde::ScriptState::running ? CapabilityState::granted : CapabilityState::denied,
      .required = state != kde::ScriptState::waiting,  // loaded as KWin comes: no notice meanwhile
      .can_request = state == kde::ScriptState::unloaded || state == kde::ScriptState::failed,
      .can_open_settings = false,
      .reason = reason}};
}

util::Status KdeProbes::request_session_row(std::string_view key) {
  if (key != "kwin_script") return util::err("unknown permission: " + std::string(key));
  if (!window_watch_) return util::err("no session bus");
  return window_watch_->reload();
}

util::Result<std::vector<DisplayInfo>> KdeProbes::displays() {
  auto session = wayland::WaylandSession::connect();
  if (!session) return std::vector<DisplayInfo>{};
  return wayland::Outputs(*session).displays();
}

// By the output's name where the compositor gave one (wl_output 4), else by its area.
util::Result<RgbaImage> KdeProbes::capture_display(const DisplayInfo& display) {
  return noted([&] {
    if (!display.name.starts_with("output-")) return kde::capture_screen(bus_->connection(), display.name);
    return kde::capture_area(bus_->connection(), display.x, display.y, display.width, display.height);
  });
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

// KWin draws the window alone: its own picture. Kept only while that window stays the active one,
// before the shot and after it, so the shot is of the window the privacy list was asked about.
util::Result<RgbaImage> KdeProbes::capture_window(std::uint64_t window_id) {
  std::string handle;
  {
    std::lock_guard lock(handles_mutex_);
    auto found = handles_.find(window_id);
    if (found == handles_.end()) return util::err("window not found");
    handle = found->second;
  }
  const auto still_active = [&] {
    const auto active = window_watch_ ? window_watch_->active() : std::nullopt;
    return active && active->handle == handle;
  };
  const auto refused = [&] {
    const std::string cause = "another window came in front during the shot";
    refusals_.refused("kde", cause);
    return util::Result<RgbaImage>(util::err(cause));
  };
  if (!still_active()) return refused();
  auto image = noted([&] { return kde::capture_window(bus_->connection(), handle); });
  if (image && !still_active()) return refused();
  if (image) refusals_.kept();
  return image;
}

util::Status KdeProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

BrowserAutomationState KdeProbes::browser_automation_status(bool /*ask*/) {
  return detected_chrome_status();
}

}  // namespace platform
