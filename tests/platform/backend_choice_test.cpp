#include "platform/backend_choice.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Case {
  const char* name;
  SessionEnvironment env;
  std::optional<std::vector<std::string>> globals;  // nullopt: no compositor answers
  Backend expected;
  const char* desktop;
};

TEST(BackendChoice, PicksTheBackendOfTheSession) {
  const std::optional<std::vector<std::string>> none;
  const std::vector<std::string> plain{"wl_compositor", "wl_seat"};
  const Case cases[] = {
      {"x11 session", {"x11", "", "GNOME"}, none, Backend::x11, "GNOME"},
      {"x11 session with a stray Wayland display",
       {"x11", "wayland-0", "GNOME"},
       none,
       Backend::x11,
       "GNOME"},
      {"nothing said, no Wayland display (Xvfb)", {"", "", ""}, none, Backend::x11, "unnamed"},
      {"GNOME on Wayland", {"wayland", "wayland-0", "GNOME"}, none, Backend::gnome, "GNOME"},
      {"Ubuntu's GNOME, any case", {"Wayland", "wayland-1", "ubuntu:gnome"}, none, Backend::gnome, "GNOME"},
      {"type unset, a Wayland display that answers",
       {"", "wayland-0", "GNOME"},
       plain,
       Backend::gnome,
       "GNOME"},
      {"type unset, a Wayland display that does not answer",
       {"", "wayland-0", "GNOME"},
       none,
       Backend::x11,
       "GNOME"},
      // sway started from a text console: no desktop name, both displays set.
      {"console-started sway",
       {"tty", "wayland-1", ""},
       std::vector<std::string>{"wl_compositor", "zwlr_foreign_toplevel_manager_v1"},
       Backend::wlroots,
       "unnamed"},
      {"console-started KDE", {"TTY", "wayland-0", "KDE"}, plain, Backend::kde, "KDE"},
      {"type unspecified, a live GNOME",
       {"unspecified", "wayland-0", "GNOME"},
       plain,
       Backend::gnome,
       "GNOME"},
      {"a console with a dead Wayland display", {"tty", "wayland-9", ""}, none, Backend::x11, "unnamed"},
      {"a console without a Wayland display", {"tty", "", ""}, plain, Backend::x11, "unnamed"},
      {"KDE Plasma", {"wayland", "wayland-0", "KDE"}, none, Backend::kde, "KDE"},
      {"sway", {"wayland", "wayland-0", "sway"}, none, Backend::wlroots, "sway"},
      {"unnamed compositor with foreign toplevels",
       {"wayland", "wayland-0", ""},
       std::vector<std::string>{"wl_compositor", "zwlr_foreign_toplevel_manager_v1"},
       Backend::wlroots,
       "unnamed"},
      {"unnamed compositor announcing Plasma's shell",
       {"wayland", "wayland-0", "Custom"},
       std::vector<std::string>{"org_kde_plasma_shell"},
       Backend::kde,
       "Custom"},
      {"unknown desktop", {"wayland", "wayland-0", "Weston"}, plain, Backend::unsupported, "Weston"},
      {"Wayland session without a display to reach",
       {"wayland", "", "GNOME"},
       none,
       Backend::unsupported,
       "GNOME"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_backend(c.env, [&] { return c.globals; });
    EXPECT_EQ(choice.backend, c.expected) << c.name;
    EXPECT_EQ(choice.desktop, c.desktop) << c.name;
    EXPECT_FALSE(choice.why.empty()) << c.name;
  }
}

TEST(BackendChoice, SaysWhyAConsoleSessionIsTakenAsWayland) {
  const auto choice = choose_backend(
      {"tty", "wayland-1", ""}, [] { return std::vector<std::string>{"zwlr_foreign_toplevel_manager_v1"}; });
  EXPECT_NE(choice.why.find("XDG_SESSION_TYPE=tty"), std::string::npos) << choice.why;
  EXPECT_NE(choice.why.find("WAYLAND_DISPLAY=wayland-1 answers"), std::string::npos) << choice.why;
}

TEST(BackendChoice, AsksTheCompositorOnlyWhenTheDesktopsNameDecidesNothing) {
  int asked = 0;
  const WaylandGlobals counting = [&] {
    ++asked;
    return std::vector<std::string>{"wl_compositor"};
  };
  (void)choose_backend({"wayland", "wayland-0", "GNOME"}, counting);
  (void)choose_backend({"x11", "wayland-0", ""}, counting);
  EXPECT_EQ(asked, 0);
  (void)choose_backend({"wayland", "wayland-0", "Weston"}, counting);
  EXPECT_EQ(asked, 1);
  // Once to know the compositor answers, and its answer serves the desktop's choice too.
  (void)choose_backend({"tty", "wayland-0", "Weston"}, counting);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(choose_backend({"wayland", "wayland-0", "Weston"}, nullptr).backend, Backend::unsupported);
}

}  // namespace
}  // namespace platform
