#pragma once
// Probes whose answers a test may override under --ipc-stdio: what X11 can never answer (a denied
// screen capture, the browser automation states, a native browser tab, a Wayland session's rows). Everything
// else, and every answer not overridden, comes from the wrapped probes. Owns the wrapped probes; thread-safe.
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/probes.h"

namespace app {

class ProbeOverrides final : public platform::Probes {
 public:
  explicit ProbeOverrides(std::shared_ptr<platform::Probes> inner) : inner_(std::move(inner)) {}

  // {"screen_capture_allowed": bool | null, "browser_automation": "<state>" | null,
  //  "native_browser_tab": {"url", "title"} | null, "key_counting_available": bool | null,
  //  "session_rows": [{"key", "label", "description", "state", "can_request", "reason"}] | null}
  // (a Wayland session's answers); a member set to null goes back to the real
  // answer, an absent member is left as it is.
  util::Status apply(const nlohmann::ordered_json& overrides);

  std::optional<double> idle_seconds() override { return inner_->idle_seconds(); }
  std::optional<platform::FrontWindow> front_window() override { return inner_->front_window(); }
  std::uint32_t key_down_count() override { return inner_->key_down_count(); }
  bool screen_capture_allowed() override;
  bool request_screen_capture() override;
  platform::ScreenCaptureStatus screen_capture_status() override;
  bool desktop_supported() override { return inner_->desktop_supported(); }
  bool key_counting_available() override;
  std::vector<platform::CapabilityRow> session_rows() override;
  util::Status request_session_row(std::string_view key) override { return inner_->request_session_row(key); }
  util::Result<std::vector<platform::DisplayInfo>> displays() override { return inner_->displays(); }
  util::Result<platform::RgbaImage> capture_display(const platform::DisplayInfo& display) override {
    return inner_->capture_display(display);
  }
  util::Result<std::vector<platform::WindowInfo>> windows() override { return inner_->windows(); }
  util::Result<platform::RgbaImage> capture_window(std::uint64_t window_id) override {
    return inner_->capture_window(window_id);
  }
  platform::WindowShotKind window_shot_kind() override { return inner_->window_shot_kind(); }
  util::Status open_settings_pane(platform::SettingsPane pane) override {
    return inner_->open_settings_pane(pane);
  }
  platform::BrowserAutomationState browser_automation_status(bool ask) override;
  std::optional<platform::NativeBrowserTab> sample_native_browser() override;
  platform::StatusIcon* status_icon() override { return inner_->status_icon(); }
  void activate_own_window() override { inner_->activate_own_window(); }

 private:
  std::shared_ptr<platform::Probes> inner_;
  std::mutex mutex_;
  std::optional<bool> screen_capture_allowed_;
  std::optional<bool> key_counting_available_;
  std::optional<std::vector<platform::CapabilityRow>> session_rows_;
  std::optional<platform::BrowserAutomationState> browser_automation_;
  // Set: the tab (or none) the native browser reports.
  std::optional<std::optional<platform::NativeBrowserTab>> native_tab_;
};

}  // namespace app
