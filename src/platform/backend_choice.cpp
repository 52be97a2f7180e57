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

BackendChoice choose_wayland(const SessionEnvironment& env, const WaylandGlobals& wayland_globals) {
  if (env.wayland_display.empty()) {
    return {Backend::unsupported, desktop_label(env.current_desktop),
            "Wayland session without WAYLAND_DISPLAY: the compositor cannot be reached"};
  }
  if (const auto known = known_desktop(env.current_desktop)) {
    return {known->backend, std::string(known->name),
            "Wayland session, XDG_CURRENT_DESKTOP=" + env.current_desktop};
  }
  const std::vector<std::string> globals = wayland_globals ? wayland_globals() : std::vector<std::string>{};
  for (const auto& [global, backend] : kTellingGlobals) {
    if (std::find(globals.begin(), globals.end(), global) != globals.end()) {
      return {backend, desktop_label(env.current_desktop),
              "Wayland session, the compositor offers " + std::string(global)};
    }
  }
  return {Backend::unsupported, desktop_label(env.current_desktop),
          "Wayland session on a desktop without a backend (XDG_CURRENT_DESKTOP=" + env.current_desktop + ")"};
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
  // A session that says nothing about its type but has a Wayland display is taken as Wayland.
  const bool wayland =
      same_word(env.session_type, "wayland") || (env.session_type.empty() && !env.wayland_display.empty());
  if (wayland) return choose_wayland(env, wayland_globals);
  return {Backend::x11, desktop_label(env.current_desktop),
          env.session_type.empty() ? "no Wayland session: X11" : "XDG_SESSION_TYPE=" + env.session_type};
}

}  // namespace platform
