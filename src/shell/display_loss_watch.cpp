#include "shell/display_loss_watch.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <string_view>

namespace shell {
namespace {

// GDK's own words when the Wayland compositor or the X server is gone.
constexpr std::string_view kLossTexts[] = {"Lost connection to Wayland compositor",
                                           "Error reading events from display",
                                           "Error flushing display",
                                           "dispatching to Wayland display",
                                           "Fatal IO error"};

constexpr GLogLevelFlags kAllLevels =
    static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);

// On X11 GDK ends the process from Xlib's handler for a lost connection without a word, so the
// handler is wrapped: the one watch, GDK's connection, and the handler it replaced.
std::function<void()>* g_x_loss = nullptr;
Display* g_gdk_display = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;

int on_x_io_error(Display* display) {
  if (display == g_gdk_display && g_x_loss) (*g_x_loss)();
  return g_previous_io_handler ? g_previous_io_handler(display) : 0;
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> on_lost) : on_lost_(std::move(on_lost)) {
  handler_id_ = g_log_set_handler("Gdk", kAllLevels, &DisplayLossWatch::on_gdk_log, this);
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    g_gdk_display = gdk_x11_display_get_xdisplay(display);
    g_x_loss = &on_lost_;
    g_previous_io_handler = XSetIOErrorHandler(on_x_io_error);
  }
}

DisplayLossWatch::~DisplayLossWatch() {
  g_log_remove_handler("Gdk", handler_id_);
  if (g_x_loss == &on_lost_) {
    XSetIOErrorHandler(g_previous_io_handler);
    g_x_loss = nullptr;
  }
}

bool DisplayLossWatch::tells_display_loss(const char* message) {
  if (message == nullptr) return false;
  const std::string_view text(message);
  for (auto loss : kLossTexts) {
    if (text.find(loss) != std::string_view::npos) return true;
  }
  return false;
}

void DisplayLossWatch::on_gdk_log(const gchar* domain, GLogLevelFlags level, const gchar* message,
                                  gpointer self) {
  if (tells_display_loss(message)) static_cast<DisplayLossWatch*>(self)->on_lost_();
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace shell
