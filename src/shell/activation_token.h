#pragma once
// The desktop's activation token of a launch, and a window brought forward with one. Launchers
// hand a program XDG_ACTIVATION_TOKEN (Wayland) or DESKTOP_STARTUP_ID (X11); a desktop lets a
// window take the focus only when it comes with such a token, so a second start passes its own to
// the running process, which presents its window with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace shell {

struct LaunchTokens {
  std::string wayland;  // XDG_ACTIVATION_TOKEN
  std::string x11;      // DESKTOP_STARTUP_ID
};

// Reads both variables and unsets them, so that the programs this process starts do not take them
// as their own. Call first in main: unsetenv is unsafe once any other thread may read the
// environment (GTK, the web engine and the error reporter start such threads).
LaunchTokens take_launch_tokens();

// Once the display is open: the token this launch passes on, the one of the display's kind, handed
// to the display for this process's first window. On X11 without one, the X server's time now
// ("_TIME<t>"), as a launcher's click would give.
std::string launch_token(const LaunchTokens& tokens);

// The X server time of an X11 startup id ("…_TIME<t>"); none when it carries none.
std::optional<std::uint32_t> startup_id_time(std::string_view startup_id);

// Shows, unminimises and brings `window` forward, with `token` when one came.
void present_with_token(GtkWidget* window, const std::string& token);

}  // namespace shell
