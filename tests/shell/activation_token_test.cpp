// The token a second start passes on with its show request: the launcher's, or on X11 without one,
// the server's time now, which lets the window manager bring the running window forward.
#include "shell/activation_token.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

TEST(ActivationToken, ReadsTheTimeOfAnX11StartupIdOrNone) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"gnome-shell-4211-host-orvalune-1_TIME123456", 123456u},
      {"_TIME0", 0u},
      {"a_TIME1_TIME7", 7u},
      {"kwin-7f3a9c", std::nullopt},
      {"x_TIME", std::nullopt},
      {"x_TIME12b", std::nullopt},
      {"x_TIME-3", std::nullopt},
      {"x_TIME99999999999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, time] : cases) EXPECT_EQ(shell::startup_id_time(id), time) << id;
}

TEST(ActivationToken, OnX11TheLaunchersIdElseTheServersTimeAndNeitherVariableStays) {
  ::setenv("XDG_ACTIVATION_TOKEN", "wayland-token", 1);
  ::setenv("DESKTOP_STARTUP_ID", "launcher-9_TIME7", 1);
  const auto tokens = shell::take_launch_tokens();
  EXPECT_EQ(tokens.wayland, "wayland-token");
  EXPECT_EQ(tokens.x11, "launcher-9_TIME7");
  // Gone before GTK starts its threads, which read the environment; programs we start must not
  // take them as theirs.
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display (run under xvfb-run)";

  const auto made = shell::launch_token({.wayland = tokens.wayland, .x11 = ""});
  ASSERT_TRUE(made.starts_with("_TIME")) << made;
  EXPECT_GT(shell::startup_id_time(made).value_or(0), 0u) << made;

  EXPECT_EQ(shell::launch_token({.wayland = "", .x11 = "launcher-1_TIME42"}), "launcher-1_TIME42");
}
