#pragma once
// What draws the tray: the status-bar indicator under a desktop session. The tray pushes only
// what changed, so a backend is not touched on every render.
#include <string>
#include <string_view>

#include "tray/tracking_state.h"
#include "tray/tray_menu_model.h"
#include "util/result.h"

namespace tray {

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  virtual void set_icon(TrayIcon icon) = 0;
  virtual void set_tooltip(const std::string& tooltip) = 0;
  virtual void set_title(const std::string& title) = 0;  // empty: none
  // Replaces the whole menu; on failure the old menu stays.
  virtual util::Status set_menu(const Menu& menu) = 0;
  virtual void set_enabled(std::string_view id, bool enabled) = 0;
};

}  // namespace tray
