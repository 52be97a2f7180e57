#pragma once
// Probes whose answers tests set. Thread-safe: recorder threads read while the test writes.
// Starts as an idle-free desktop with no window, no displays, no windows, the key counter at 1,
// screen capture allowed, settings panes opening fine and Chrome not installed.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/probes.h"

namespace platform {

struct FakeDisplay {
  DisplayInfo info;
  util::Result<RgbaImage> image;  // what capture_display answers for it
};

struct FakeWindow {
  WindowInfo info;
  util::Result<RgbaImage> image;  // what capture_window answers for it
};

// A width x height image of one colour.
RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint32_t rgba = 0x336699FF);

class FakeProbes final : public Probes {
 public:
  std::optional<double> idle_seconds() override;
  std::optional<FrontWindow> front_window() override;
  std::uint32_t key_down_count() override;
  bool screen_capture_allowed() override;
  bool request_screen_capture() override;
  util::Result<std::vector<DisplayInfo>> displays() override;
  util::Result<RgbaImage> capture_display(const DisplayInfo& display) override;
  util::Result<std::vector<WindowInfo>> windows() override;
  util::Result<RgbaImage> capture_window(std::uint64_t window_id) override;
  util::Status open_settings_pane(SettingsPane pane) override;
  BrowserAutomationState browser_automation_status(bool ask) override;
  std::optional<NativeBrowserTab> sample_native_browser() override;
  bool key_counting_available() override;
  WindowShotKind window_shot_kind() override;
  std::vector<CapabilityRow> session_rows() override;
  util::Status request_session_row(std::string_view key) override;
  StatusIcon* status_icon() override { return status_icon_; }

  void set_idle_seconds(std::optional<double> seconds);
  void set_front_window(std::optional<FrontWindow> window);
  void set_key_down_count(std::uint32_t count);
  // Adds presses the way the real counter does: wrapping, skipping 0.
  void press_keys(std::uint32_t presses);
  void set_screen_capture_allowed(bool allowed);
  // Requests for screen capture wait, as for a person's answer, until answer_requests.
  void hold_requests();
  void answer_requests();
  std::size_t requests_waiting() const;
  void set_displays(std::vector<FakeDisplay> displays);
  void fail_display_list(std::string error);  // until the next set_displays
  void set_windows(std::vector<FakeWindow> windows);
  void fail_window_list(std::string error);  // until the next set_windows
  void set_settings_pane_result(util::Status result);
  void set_browser_status(BrowserAutomationState state);
  void set_browser_tab(std::optional<NativeBrowserTab> tab);
  // A Wayland-like session: no key counter, rows of its own, requests answered with `result`.
  void set_key_counting_available(bool available);
  // A desktop that cannot tell where a window is (river, labwc).
  void set_window_shot_kind(WindowShotKind kind);
  void set_session_rows(std::vector<CapabilityRow> rows, util::Status result = {});
  // The desktop draws this icon of ours (GNOME's top bar); set before the tray is made.
  void set_status_icon(StatusIcon* icon) { status_icon_ = icon; }

  // What was asked for, in order: display names and window ids captured, panes opened.
  std::vector<std::string> captured_displays() const;
  std::vector<std::uint64_t> captured_windows() const;
  std::vector<SettingsPane> opened_panes() const;
  std::vector<std::string> requested_rows() const;

 private:
  mutable std::mutex mutex_;
  StatusIcon* status_icon_ = nullptr;
  std::optional<double> idle_seconds_ = 0.0;
  std::optional<FrontWindow> front_window_;
  std::uint32_t key_down_count_ = 1;
  bool screen_capture_allowed_ = true;
  bool requests_held_ = false;
  std::size_t requests_waiting_ = 0;
  std::condition_variable requests_answered_;
  std::vector<FakeDisplay> displays_;
  std::optional<std::string> display_list_error_;
  std::vector<FakeWindow> windows_;
  std::optional<std::string> window_list_error_;
  util::Status settings_pane_result_;
  BrowserAutomationState browser_status_ = BrowserAutomationState::not_installed;
  std::optional<NativeBrowserTab> browser_tab_;
  std::vector<std::string> captured_displays_;
  std::vector<std::uint64_t> captured_windows_;
  std::vector<SettingsPane> opened_panes_;
  bool key_counting_available_ = true;
  WindowShotKind window_shot_kind_ = WindowShotKind::own_picture;
  std::vector<CapabilityRow> session_rows_;
  util::Status request_result_;
  std::vector<std::string> requested_rows_;
};

}  // namespace platform
