#include "shell/activation_token.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <charconv>
#include <cstdlib>

namespace shell {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

#ifdef GDK_WINDOWING_X11
// The server's time, read by a property change on a window of our own that is never shown.
std::uint32_t x_server_time() {
  GdkWindowAttr attributes{};
  attributes.width = 1;
  attributes.height = 1;
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.event_mask = GDK_PROPERTY_CHANGE_MASK;
  GdkWindow* probe = gdk_window_new(nullptr, &attributes, 0);
  const std::uint32_t time = gdk_x11_get_server_time(probe);
  gdk_window_destroy(probe);
  return time;
}
#endif

}  // namespace

LaunchTokens take_launch_tokens() {
  LaunchTokens tokens{.wayland = environment("XDG_ACTIVATION_TOKEN"),
                      .x11 = environment("DESKTOP_STARTUP_ID")};
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ::unsetenv("DESKTOP_STARTUP_ID");
  return tokens;
}

std::string launch_token(const LaunchTokens& tokens) {
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    // This process's own first window comes forward with it too, should it be the only one.
    if (!tokens.wayland.empty())
      gdk_wayland_display_set_startup_notification_id(display, tokens.wayland.c_str());
    return tokens.wayland;
  }
#endif
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    if (!tokens.x11.empty()) {
      // GTK no longer finds it in the environment: it ends the launcher's busy cursor with it.
      gdk_x11_display_set_startup_notification_id(display, tokens.x11.c_str());
      return tokens.x11;
    }
    return "_TIME" + std::to_string(x_server_time());
  }
#endif
  (void)display;
  return {};
}

std::optional<std::uint32_t> startup_id_time(std::string_view startup_id) {
  const auto at = startup_id.rfind("_TIME");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = startup_id.substr(at + 5);
  std::uint32_t time = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return time;
}

void present_with_token(GtkWidget* window, const std::string& token) {
  GdkDisplay* display = gtk_widget_get_display(window);
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_WAYLAND
  // GTK activates the window with the display's token at the present below.
  if (!token.empty() && GDK_IS_WAYLAND_DISPLAY(display))
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
#endif
#ifdef GDK_WINDOWING_X11
  // The id ends the launcher's busy cursor; its time is the click the window manager weighs.
  if (!token.empty() && GDK_IS_X11_DISPLAY(display)) {
    gtk_window_set_startup_id(GTK_WINDOW(window), token.c_str());
    time = startup_id_time(token).value_or(GDK_CURRENT_TIME);
  }
#endif
  (void)display;
  gtk_widget_show_all(window);
  gtk_window_deiconify(GTK_WINDOW(window));
  gtk_window_present_with_time(GTK_WINDOW(window), time);
}

}  // namespace shell
