#include "platform/gnome/gnome_probes.h"

#include "platform/desktop_defaults.h"

namespace platform {
namespace gnome {
class GnomeSession {};
}  // namespace gnome

GnomeProbes::GnomeProbes() : session_(std::make_unique<gnome::GnomeSession>()) {}
GnomeProbes::~GnomeProbes() = default;

std::optional<double> GnomeProbes::idle_seconds() {
  return std::nullopt;
}
std::optional<FrontWindow> GnomeProbes::front_window() {
  return std::nullopt;
}
bool GnomeProbes::screen_capture_allowed() {
  return false;
}
bool GnomeProbes::request_screen_capture() {
  return false;
}
std::vector<CapabilityRow> GnomeProbes::session_rows() {
  return {};
}
util::Status GnomeProbes::request_session_row(std::string_view key) {
  return util::err("unknown permission: " + std::string(key));
}
util::Result<std::vector<DisplayInfo>> GnomeProbes::displays() {
  return std::vector<DisplayInfo>{};
}
util::Result<RgbaImage> GnomeProbes::capture_display(const DisplayInfo&) {
  return util::err("not yet");
}
util::Result<std::vector<WindowInfo>> GnomeProbes::windows() {
  return std::vector<WindowInfo>{};
}
util::Result<RgbaImage> GnomeProbes::capture_window(std::uint64_t) {
  return util::err("not yet");
}
util::Status GnomeProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}
BrowserAutomationState GnomeProbes::browser_automation_status(bool) {
  return detected_chrome_status();
}

}  // namespace platform
