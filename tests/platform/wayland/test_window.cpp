// A real window for the Wayland desktop tests: `wayland_test_window NAME TITLE`. NAME is the
// Wayland app_id and, capitalised by GTK, the X11 class; GDK_BACKEND chooses Wayland or XWayland.
// Each line on stdin sets a new title; the end of stdin closes the window.
#include <gtk/gtk.h>

#include <string>

namespace {

gboolean on_line(GIOChannel* channel, GIOCondition, gpointer window) {
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  std::string title(line, length);
  g_free(line);
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_set_prgname(argv[1]);
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_line, window);
  gtk_widget_show_all(window);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
