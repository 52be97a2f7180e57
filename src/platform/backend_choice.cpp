#include "platform/backend_choice.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {
namespace {

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct KnownDesktop {
  std::string_view name;
  Backend backend;
};

// XDG_CURRENT_DESKTOP names, compared without case.
constexpr std::array kKnownDesktops{
    KnownDesktop{"GNOME", Backend::gnome},      KnownDesktop{"KDE", Backend::kde},
    KnownDesktop{"sway", Backend::wlroots},     KnownDesktop{"river", Backend::wlroots},
    KnownDesktop{"Wayfire", Backend::wlroots},  KnownDesktop{"labwc", Backend::wlroots},
    KnownDesktop{"Hyprland", Backend::wlroots}, KnownDesktop{"dwl", Backend::wlroots},
};

// Globals that only one family of compositors announces.
constexpr std::array kTellingGlobals{
    std::pair<std::string_view, Backend>{"org_kde_plasma_shell", Backend::kde},
    std::pair<std::string_view, Backend>{"zwlr_foreign_toplevel_manager_v1", Backend::wlroots},
};

std::optional<KnownDesktop> known_desktop(std::string_view list) {
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string_view word = list.substr(0, colon);
    for (const auto& known : kKnownDesktops) {
      if (same_word(word, known.name)) return known;
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string desktop_label(std::string_view current_desktop) {
  return current_desktop.empty() ? std::string("unnamed") : std::string(current_desktop);
}

// Asks the compositor once, and only when something needs its answer.
class CompositorAnswer {
 public:
  explicit CompositorAnswer(const WaylandGlobals& ask) : ask_(ask) {}
  const std::optional<std::vector<std::string>>& globals() {
    if (!asked_) {
      asked_ = true;
      if (ask_) globals_ = ask_();
    }
    return globals_;
  }

 private:
  const WaylandGlobals& ask_;
  bool asked_ = false;
  std::optional<std::vector<std::string>> globals_;
};

// `session` says why this is a Wayland session, for the log.
BackendChoice choose_wayland(const SessionEnvironment& env, CompositorAnswer& compositor,
                             const std::string& session) {
  if (env.wayland_display.empty()) {
    return {Backend::unsupported, desktop_label(env.current_desktop),
            session + " without WAYLAND_DISPLAY: the compositor cannot be reached"};
  }
  if (const auto known = known_desktop(env.current_desktop)) {
    return {known->backend, std::string(known->name),
            session + ", XDG_CURRENT_DESKTOP=" + env.current_desktop};
  }
  const std::vector<std::string> globals = compositor.globals().value_or(std::vector<std::string>{});
  for (const auto& [global, backend] : kTellingGlobals) {
    if (std::find(globals.begin(), globals.end(), global) != globals.end()) {
      return {backend, desktop_label(env.current_desktop),
              session + ", the compositor offers " + std::string(global)};
    }
  }
  return {Backend::unsupported, desktop_label(env.current_desktop),
          session + " on a desktop without a backend (XDG_CURRENT_DESKTOP=" + env.current_desktop + ")"};
}

}  // namespace

std::string_view to_string(Backend backend) {
  switch (backend) {
    case Backend::x11:
      return "x11";
    case Backend::gnome:
      return "gnome";
    case Backend::kde:
      return "kde";
    case Backend::wlroots:
      return "wlroots";
    case Backend::unsupported:
      break;
  }
  return "unsupported";
}

SessionEnvironment SessionEnvironment::from_process() {
  return {.session_type = env_or_empty("XDG_SESSION_TYPE"),
          .wayland_display = env_or_empty("WAYLAND_DISPLAY"),
          .current_desktop = env_or_empty("XDG_CURRENT_DESKTOP")};
}

BackendChoice choose_backend(const SessionEnvironment& env, const WaylandGlobals& wayland_globals) {
  CompositorAnswer compositor(wayland_globals);
  if (same_word(env.session_type, "wayland")) return choose_wayland(env, compositor, "Wayland session");
  const std::string type = "XDG_SESSION_TYPE=" + (env.session_type.empty() ? "(unset)" : env.session_type);
  if (same_word(env.session_type, "x11")) return {Backend::x11, desktop_label(env.current_desktop), type};
  // Any other type ("tty" from a compositor started at a console, "unspecified", none) says
  // nothing: a compositor that answers at WAYLAND_DISPLAY makes it a Wayland session.
  if (env.wayland_display.empty()) {
    return {Backend::x11, desktop_label(env.current_desktop), type + ", no WAYLAND_DISPLAY: X11"};
  }
  const std::string display = "WAYLAND_DISPLAY=" + env.wayland_display;
  if (compositor.globals()) {
    return choose_wayland(env, compositor,
                          "Wayland session (" + type + ", but the compositor at " + display + " answers)");
  }
  return {Backend::x11, desktop_label(env.current_desktop),
          type + ", no compositor answers at " + display + ": X11"};
}

}  // namespace platform
