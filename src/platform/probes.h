#pragma once
// The probes the recorders ask about the desktop: idle time, the front window, the key-down
// counter, displays and windows with their images, the screen-capture permission, the desktop's
// settings panes and the Chrome status. One implementation per desktop backend, each in its own
// folder (platform/x11, platform/gnome, ...; make_probes.h picks one at start), another is
// scripted by tests (platform/fake). No display-system header is included here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/capability_row.h"
#include "platform/rgba_image.h"
#include "platform/status_icon.h"
#include "util/result.h"

namespace platform {

// The frontmost application's window.
struct FrontWindow {
  // From the probe: the Wayland application id or the X11 class (else the process's name);
  // active_window puts the name of the window's desktop entry here when it has one.
  std::string app_name;
  std::optional<std::string> title;  // as the window reports it, untrimmed
  std::uint64_t pid = 0;             // 0 when the window does not say (stored as none)
  std::string instance;              // X11: the instance part of WM_CLASS; empty elsewhere
  // Filled by active_window: the instance, and with a desktop entry the probe's own name and the
  // entry's name in the person's language.
  std::vector<std::string> other_names;
  // Set by active_window while the desktop entries that may name the window are not read yet: it
  // may have names not known here.
  bool names_pending = false;
};

// One monitor, in root-window coordinates.
struct DisplayInfo {
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool primary = false;
};

// One top-level window of the desktop.
struct WindowInfo {
  std::uint64_t id = 0;  // what capture_window takes
  std::string app_name;
  std::optional<std::string> title;
  std::optional<std::uint64_t> pid;  // none when unreadable
  std::optional<bool> minimised;     // none when unreadable
  std::optional<std::int64_t> z;     // stacking position: greater is nearer the top
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// How privacy mode's window shot is had: the window's own picture; a crop of the screen kept only
// when no window lies over it (X11, where the server lists every window, pop-ups included); a crop
// kept only when no other window lies over it, while the desktop's own surfaces (notifications,
// panels, menus) are told to no program (sway, Hyprland); or none.
enum class WindowShotKind { own_picture, checked_crop, crop_sees_windows_only, none };

enum class SettingsPane { screen_capture, browser_automation };

// Whether the application may read Chrome's front tab; serialised by to_string.
enum class BrowserAutomationState {
  granted,
  needs_permission,
  denied,
  not_running,
  not_installed,
  unavailable
};

std::string_view to_string(BrowserAutomationState state);

struct NativeBrowserTab {
  std::string url;
  std::optional<std::string> title;
};

// The screen-capture row's state as the desktop gives it.
struct ScreenCaptureStatus {
  bool allowed = false;
  bool can_request = true;
  bool can_open_settings = true;
  std::string reason;   // a word the interface translates; empty when the state says it all
  std::string command;  // what the person can run to undo a lasting refusal
};

// All members may be called from any thread at any time. Where the desktop cannot be reached
// the probes answer nothing (none, 0, empty lists) rather than errors.
class Probes {
 public:
  virtual ~Probes() = default;

  // Seconds since the last input event of any kind; none when unknown.
  virtual std::optional<double> idle_seconds() = 0;
  virtual std::optional<FrontWindow> front_window() = 0;
  // Running count of key presses, wrapping, never 0 while it works; 0 means no counter.
  virtual std::uint32_t key_down_count() = 0;
  virtual bool screen_capture_allowed() = 0;
  // The person asked for screen capture (the permissions screen's Request): asks the desktop where
  // it has a question to ask, then answers whether capture is allowed now.
  virtual bool request_screen_capture() { return screen_capture_allowed(); }
  // The permissions screen's view of screen capture: why it is refused and what may be done.
  virtual ScreenCaptureStatus screen_capture_status() { return {.allowed = screen_capture_allowed()}; }
  // False on a desktop no backend covers: its one row says so and nothing else is asked for.
  virtual bool desktop_supported() { return true; }

  // False where the session lets no application count another's key presses (Wayland): key
  // counts are then unavailable, recorded as nothing and shown so, never 0 or a partial count.
  virtual bool key_counting_available() { return true; }
  // What this session needs beyond screen capture (our shell extension, the tray's extension, or
  // the plain word that this desktop is not supported yet), as permissions rows; none on X11.
  virtual std::vector<CapabilityRow> session_rows() { return {}; }
  // The person asked on the permissions screen for the session row `key` (enable our shell
  // extension); an error when that row cannot be requested here.
  virtual util::Status request_session_row(std::string_view key) {
    return util::err("unknown permission: " + std::string(key));
  }

  virtual util::Result<std::vector<DisplayInfo>> displays() = 0;
  virtual util::Result<RgbaImage> capture_display(const DisplayInfo& display) = 0;
  // Bottom of the stack first.
  virtual util::Result<std::vector<WindowInfo>> windows() = 0;
  virtual util::Result<RgbaImage> capture_window(std::uint64_t window_id) = 0;
  // How privacy mode's window shot is had here: the window's own picture, a crop of the screen
  // checked for anything over the window, or none (the desktop does not tell where the window is).
  // A backend that does not say takes none: privacy mode then takes no shot rather than one that
  // may hold what lies over the window.
  virtual WindowShotKind window_shot_kind() { return WindowShotKind::none; }
  bool window_capture_available() { return window_shot_kind() != WindowShotKind::none; }

  // Starts the desktop's settings at the pane and does not wait; an error when nothing started.
  virtual util::Status open_settings_pane(SettingsPane pane) = 0;
  virtual BrowserAutomationState browser_automation_status(bool ask) = 0;
  virtual std::optional<NativeBrowserTab> sample_native_browser() = 0;

  // Our own status icon where the desktop draws one for us without a tray (GNOME's top bar); none
  // elsewhere. Lives as long as the probes.
  virtual StatusIcon* status_icon() { return nullptr; }
  // Asks the desktop to bring our own window forward and focus it, where the window cannot do that
  // itself without the launcher's activation token (GNOME, through our extension). Does not wait.
  virtual void activate_own_window() {}
};

}  // namespace platform
