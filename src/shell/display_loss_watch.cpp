#include "shell/display_loss_watch.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <atomic>
#include <mutex>
#include <string_view>

namespace shell {
namespace {

// GDK's own words when the Wayland compositor or the X server is gone.
constexpr std::string_view kLossTexts[] = {"Lost connection to Wayland compositor",
                                           "Error reading events from display", "Error flushing display",
                                           "dispatching to Wayland display", "Fatal IO error"};

// The one watch's callback; GLib's writer and Xlib's handler are process-wide.
std::atomic<std::function<void()>*> g_on_lost = nullptr;

// Every log message passes here (GDK logs through GLib's structured log) and is then written as
// GLib would.
GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  std::string_view domain, message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key(fields[i].key);
    if (fields[i].length >= 0) continue;  // text fields are NUL-terminated
    if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
    if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
  }
  if (domain == "Gdk" && DisplayLossWatch::tells_display_loss(message))
    if (auto* on_lost = g_on_lost.load()) (*on_lost)();
  return g_log_writer_default(level, fields, count, nullptr);
}

// On X11 GDK ends the process from Xlib's handler for a lost connection without a word, so the
// handler is wrapped: GDK's connection, and the handler it replaced.
Display* g_gdk_display = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;

int on_x_io_error(Display* display) {
  if (display == g_gdk_display)
    if (auto* on_lost = g_on_lost.load()) (*on_lost)();
  return g_previous_io_handler ? g_previous_io_handler(display) : 0;
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> on_lost) : on_lost_(std::move(on_lost)) {
  g_on_lost = &on_lost_;
  static std::once_flag writer_set;
  std::call_once(writer_set, [] { g_log_set_writer_func(write_log, nullptr, nullptr); });
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    g_gdk_display = gdk_x11_display_get_xdisplay(display);
    g_previous_io_handler = XSetIOErrorHandler(on_x_io_error);
  }
}

DisplayLossWatch::~DisplayLossWatch() {
  g_on_lost = nullptr;
  if (g_gdk_display) {
    XSetIOErrorHandler(g_previous_io_handler);
    g_gdk_display = nullptr;
  }
}

bool DisplayLossWatch::tells_display_loss(std::string_view message) {
  for (auto loss : kLossTexts) {
    if (message.find(loss) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace shell
