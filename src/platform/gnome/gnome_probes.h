#pragma once
// The probes on a GNOME Shell Wayland session: the front window from our own shell extension over
// the session bus, idle time from Mutter's idle monitor, screenshots of the desktop through the
// desktop portal and the front window's own picture through the extension;
// our icon in the top bar and our window brought forward through the same extension.
// Key presses cannot be counted there. No GLib header is included here.
#include <memory>

#include "platform/probes.h"
#include "platform/refusal_log.h"

namespace platform {

namespace gnome {
class GnomeSession;
}

class GnomeProbes final : public Probes {
 public:
  GnomeProbes();  // connects to the session bus and installs our extension's files
  ~GnomeProbes() override;

  std::optional<double> idle_seconds() override;
  std::optional<FrontWindow> front_window() override;
  std::uint32_t key_down_count() override { return 0; }
  bool key_counting_available() override { return false; }
  bool screen_capture_allowed() override;
  ScreenCaptureStatus screen_capture_status() override;
  bool request_screen_capture() override;
  std::vector<CapabilityRow> session_rows() override;
  util::Status request_session_row(std::string_view key) override;
  util::Result<std::vector<DisplayInfo>> displays() override;
  util::Result<RgbaImage> capture_display(const DisplayInfo& display) override;
  util::Result<std::vector<WindowInfo>> windows() override;
  util::Result<RgbaImage> capture_window(std::uint64_t window_id) override;
  WindowShotKind window_shot_kind() override;
  util::Status open_settings_pane(SettingsPane pane) override;
  BrowserAutomationState browser_automation_status(bool ask) override;
  std::optional<NativeBrowserTab> sample_native_browser() override { return std::nullopt; }
  StatusIcon* status_icon() override;
  void activate_own_window() override;

 private:
  std::unique_ptr<gnome::GnomeSession> session_;
  RefusalLog refusals_;
};

}  // namespace platform
