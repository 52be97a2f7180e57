#pragma once
// Which desktop backend the probes use, chosen once at start from the session's environment and,
// on Wayland, from the protocols the compositor offers. The X11 backend runs only outside Wayland
// sessions: there it would see XWayland windows only and record silently wrong data. A session
// whose type is neither "wayland" nor "x11" (a compositor started from a text console says "tty")
// is a Wayland session when the compositor at WAYLAND_DISPLAY answers.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One value per backend folder of src/platform/; `unsupported` records nothing and says so.
enum class Backend { x11, gnome, kde, wlroots, unsupported };

std::string_view to_string(Backend backend);

// The variables the choice reads; from_process() takes them from this process.
struct SessionEnvironment {
  std::string session_type;     // XDG_SESSION_TYPE
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string current_desktop;  // XDG_CURRENT_DESKTOP, a colon-separated list

  static SessionEnvironment from_process();
};

struct BackendChoice {
  Backend backend = Backend::x11;
  std::string desktop;  // the desktop as the person would name it ("GNOME", "KDE", ...); may be empty
  std::string why;      // for the log

  friend bool operator==(const BackendChoice&, const BackendChoice&) = default;
};

// The interface names the compositor at WAYLAND_DISPLAY announces, nullopt when it does not answer;
// asked only when the session's type and the desktop's name leave the choice open.
using WaylandGlobals = std::function<std::optional<std::vector<std::string>>()>;

BackendChoice choose_backend(const SessionEnvironment& env, const WaylandGlobals& wayland_globals);

}  // namespace platform
