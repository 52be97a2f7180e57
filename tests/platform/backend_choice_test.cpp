#include "platform/backend_choice.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Case {
  const char* name;
  SessionEnvironment env;
  std::vector<std::string> globals;
  Backend expected;
  const char* desktop;
};

TEST(BackendChoice, PicksTheBackendOfTheSession) {
  const std::vector<std::string> none;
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
      {"type unset but a Wayland display", {"", "wayland-0", "GNOME"}, none, Backend::gnome, "GNOME"},
      {"KDE Plasma", {"wayland", "wayland-0", "KDE"}, none, Backend::kde, "KDE"},
      {"sway", {"wayland", "wayland-0", "sway"}, none, Backend::wlroots, "sway"},
      {"unnamed compositor with foreign toplevels",
       {"wayland", "wayland-0", ""},
       {"wl_compositor", "zwlr_foreign_toplevel_manager_v1"},
       Backend::wlroots,
       "unnamed"},
      {"unnamed compositor announcing Plasma's shell",
       {"wayland", "wayland-0", "Custom"},
       {"org_kde_plasma_shell"},
       Backend::kde,
       "Custom"},
      {"unknown desktop",
       {"wayland", "wayland-0", "Weston"},
       {"wl_compositor"},
       Backend::unsupported,
       "Weston"},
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

TEST(BackendChoice, AsksTheCompositorOnlyWhenTheDesktopsNameDecidesNothing) {
  int asked = 0;
  const WaylandGlobals counting = [&] {
    ++asked;
    return std::vector<std::string>{};
  };
  (void)choose_backend({"wayland", "wayland-0", "GNOME"}, counting);
  (void)choose_backend({"x11", "", ""}, counting);
  EXPECT_EQ(asked, 0);
  (void)choose_backend({"wayland", "wayland-0", "Weston"}, counting);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(choose_backend({"wayland", "wayland-0", "Weston"}, nullptr).backend, Backend::unsupported);
}

}  // namespace
}  // namespace platform
