#include "platform/fake/fake_probes.h"

namespace platform {

RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
  RgbaImage image{.width = static_cast<int>(width),
                  .height = static_cast<int>(height),
                  .stride = static_cast<int>(width * 4)};
  image.pixels.resize(static_cast<std::size_t>(width) * 4 * height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
    image.pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    image.pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    image.pixels[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  return image;
}

std::optional<double> FakeProbes::idle_seconds() {
  std::lock_guard lock(mutex_);
  return idle_seconds_;
}

std::optional<FrontWindow> FakeProbes::front_window() {
  std::lock_guard lock(mutex_);
  return front_window_;
}

std::uint32_t FakeProbes::key_down_count() {
  std::lock_guard lock(mutex_);
  return key_down_count_;
}

bool FakeProbes::screen_capture_allowed() {
  std::lock_guard lock(mutex_);
  return screen_capture_allowed_;
}

bool FakeProbes::request_screen_capture() {
  std::unique_lock lock(mutex_);
  ++requests_waiting_;
  requests_answered_.wait(lock, [this] { return !requests_held_; });
  --requests_waiting_;
  return screen_capture_allowed_;
}

util::Result<std::vector<DisplayInfo>> FakeProbes::displays() {
  std::lock_guard lock(mutex_);
  if (display_list_error_) return util::err(*display_list_error_);
  std::vector<DisplayInfo> infos;
  for (const FakeDisplay& display : displays_) infos.push_back(display.info);
  return infos;
}

util::Result<RgbaImage> FakeProbes::capture_display(const DisplayInfo& display) {
  std::lock_guard lock(mutex_);
  captured_displays_.push_back(display.name);
  for (const FakeDisplay& candidate : displays_) {
    if (candidate.info.name == display.name) return candidate.image;
  }
  return util::err("no such display: " + display.name);
}

util::Result<std::vector<WindowInfo>> FakeProbes::windows() {
  std::lock_guard lock(mutex_);
  if (window_list_error_) return util::err(*window_list_error_);
  std::vector<WindowInfo> infos;
  for (const FakeWindow& window : windows_) infos.push_back(window.info);
  return infos;
}

util::Result<RgbaImage> FakeProbes::capture_window(std::uint64_t window_id) {
  std::lock_guard lock(mutex_);
  captured_windows_.push_back(window_id);
  for (const FakeWindow& candidate : windows_) {
    if (candidate.info.id == window_id) return candidate.image;
  }
  return util::err("window not found");
}

util::Status FakeProbes::open_settings_pane(SettingsPane pane) {
  std::lock_guard lock(mutex_);
  opened_panes_.push_back(pane);
  return settings_pane_result_;
}

BrowserAutomationState FakeProbes::browser_automation_status(bool /*ask*/) {
  std::lock_guard lock(mutex_);
  return browser_status_;
}

std::optional<NativeBrowserTab> FakeProbes::sample_native_browser() {
  std::lock_guard lock(mutex_);
  return browser_tab_;
}

void FakeProbes::set_idle_seconds(std::optional<double> seconds) {
  std::lock_guard lock(mutex_);
  idle_seconds_ = seconds;
}

void FakeProbes::set_front_window(std::optional<FrontWindow> window) {
  std::lock_guard lock(mutex_);
  front_window_ = std::move(window);
}

void FakeProbes::set_key_down_count(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  key_down_count_ = count;
}

void FakeProbes::press_keys(std::uint32_t presses) {
  std::lock_guard lock(mutex_);
  for (std::uint32_t i = 0; i < presses; ++i) {
    if (++key_down_count_ == 0) key_down_count_ = 1;
  }
}

void FakeProbes::set_screen_capture_allowed(bool allowed) {
  std::lock_guard lock(mutex_);
  screen_capture_allowed_ = allowed;
}

void FakeProbes::hold_requests() {
  std::lock_guard lock(mutex_);
  requests_held_ = true;
}

void FakeProbes::answer_requests() {
  {
    std::lock_guard lock(mutex_);
    requests_held_ = false;
  }
  requests_answered_.notify_all();
}

std::size_t FakeProbes::requests_waiting() const {
  std::lock_guard lock(mutex_);
  return requests_waiting_;
}

void FakeProbes::set_displays(std::vector<FakeDisplay> displays) {
  std::lock_guard lock(mutex_);
  displays_ = std::move(displays);
  display_list_error_.reset();
}

void FakeProbes::fail_display_list(std::string error) {
  std::lock_guard lock(mutex_);
  display_list_error_ = std::move(error);
}

void FakeProbes::set_windows(std::vector<FakeWindow> windows) {
  std::lock_guard lock(mutex_);
  windows_ = std::move(windows);
  window_list_error_.reset();
}

void FakeProbes::fail_window_list(std::string error) {
  std::lock_guard lock(mutex_);
  window_list_error_ = std::move(error);
}

void FakeProbes::set_settings_pane_result(util::Status result) {
  std::lock_guard lock(mutex_);
  settings_pane_result_ = std::move(result);
}

void FakeProbes::set_browser_status(BrowserAutomationState state) {
  std::lock_guard lock(mutex_);
  browser_status_ = state;
}

void FakeProbes::set_browser_tab(std::optional<NativeBrowserTab> tab) {
  std::lock_guard lock(mutex_);
  browser_tab_ = std::move(tab);
}

std::vector<std::string> FakeProbes::captured_displays() const {
  std::lock_guard lock(mutex_);
  return captured_displays_;
}

std::vector<std::uint64_t> FakeProbes::captured_windows() const {
  std::lock_guard lock(mutex_);
  return captured_windows_;
}

std::vector<SettingsPane> FakeProbes::opened_panes() const {
  std::lock_guard lock(mutex_);
  return opened_panes_;
}

bool FakeProbes::key_counting_available() {
  std::lock_guard lock(mutex_);
  return key_counting_available_;
}

WindowShotKind FakeProbes::window_shot_kind() {
  std::lock_guard lock(mutex_);
  return window_shot_kind_;
}

std::vector<CapabilityRow> FakeProbes::session_rows() {
  std::lock_guard lock(mutex_);
  return session_rows_;
}

util::Status FakeProbes::request_session_row(std::string_view key) {
  std::lock_guard lock(mutex_);
  requested_rows_.emplace_back(key);
  return request_result_;
}

void FakeProbes::set_key_counting_available(bool available) {
  std::lock_guard lock(mutex_);
  key_counting_available_ = available;
}

void FakeProbes::set_window_shot_kind(WindowShotKind kind) {
  std::lock_guard lock(mutex_);
  window_shot_kind_ = kind;
}

void FakeProbes::set_session_rows(std::vector<CapabilityRow> rows, util::Status result) {
  std::lock_guard lock(mutex_);
  session_rows_ = std::move(rows);
  request_result_ = std::move(result);
}

std::vector<std::string> FakeProbes::requested_rows() const {
  std::lock_guard lock(mutex_);
  return requested_rows_;
}

}  // namespace platform
