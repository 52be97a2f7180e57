#pragma once
// The probes of a Wayland desktop that has no backend yet: they record nothing rather than the
// XWayland windows alone, and the permissions list says plainly that this desktop is not supported.
#include <string>

#include "platform/probes.h"

namespace platform {

class UnsupportedDesktopProbes final : public Probes {
 public:
  explicit UnsupportedDesktopProbes(std::string desktop) : desktop_(std::move(desktop)) {}

  std::optional<double> idle_seconds() override { return std::nullopt; }
  std::optional<FrontWindow> front_window() override { return std::nullopt; }
  std::uint32_t key_down_count() override { return 0; }
  bool screen_capture_allowed() override { return false; }
  bool key_counting_available() override { return false; }
  bool desktop_supported() override { return false; }
  std::vector<CapabilityRow> session_rows() override;
  util::Result<std::vector<DisplayInfo>> displays() override { return std::vector<DisplayInfo>{}; }
  util::Result<RgbaImage> capture_display(const DisplayInfo&) override { return util::err(unsupported()); }
  util::Result<std::vector<WindowInfo>> windows() override { return std::vector<WindowInfo>{}; }
  util::Result<RgbaImage> capture_window(std::uint64_t) override { return util::err(unsupported()); }
  util::Status open_settings_pane(SettingsPane pane) override;
  BrowserAutomationState browser_automation_status(bool ask) override;
  std::optional<NativeBrowserTab> sample_native_browser() override { return std::nullopt; }

 private:
  std::string unsupported() const { return "this desktop is not supported yet: " + desktop_; }

  std::string desktop_;
};

}  // namespace platform
