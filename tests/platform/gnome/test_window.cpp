// A window for the desktop tests: a GTK window with a text field, titled and named by its
// arguments, that prints "mapped", "focused" and "unfocused" as those happen, takes each line of
// its standard input as a new title and ends when that input closes. Given a colour, the window is
// that colour alone (no text field), for tests that look at screenshots.
// GDK_BACKEND chooses a Wayland or an XWayland window. With ORV_TEST_WINDOW_REDRAW_MS set, the window
// takes that long to draw itself at each new size, as a heavy program does.
// Usage: gnome_test_window APP_ID TITLE [COLOUR]
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean say(GtkWidget*, GdkEvent*, gpointer word) {
  std::puts(static_cast<const char*>(word));
  std::fflush(stdout);
  return FALSE;
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer window) {
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
  gtk_window_set_title(GTK_WINDOW(window), line);
  g_free(line);
  return G_SOURCE_CONTINUE;
}

void redraw_slowly(GtkWidget*, GdkRectangle* size, gpointer last_size) {
  auto* last = static_cast<GdkRectangle*>(last_size);
  if (size->width == last->width && size->height == last->height) return;
  *last = *size;
  if (const char* ms = g_getenv("ORV_TEST_WINDOW_REDRAW_MS"))
    g_usleep(g_ascii_strtoull(ms, nullptr, 10) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: gnome_test_window APP_ID TITLE [COLOUR]\n", stderr);
    return 2;
  }
  // The Wayland app id and the X11 WM_CLASS both come from these (gtk_init sets a class of its own).
  g_set_prgname(argv[1]);
  gtk_init(&argc, &argv);
  gdk_set_program_class(argv[1]);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(window), 480, 320);
  if (argc == 4) {
    GtkCssProvider* css = gtk_css_provider_new();
    gchar* rule = g_strdup_printf("window { background: %s; }", argv[3]);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_free(rule);
    g_object_unref(css);
  } else {
    gtk_container_add(GTK_CONTAINER(window), gtk_entry_new());
  }
  g_signal_connect(window, "map-event", G_CALLBACK(say), const_cast<char*>("mapped"));
  g_signal_connect(window, "focus-in-event", G_CALLBACK(say), const_cast<char*>("focused"));
  g_signal_connect(window, "focus-out-event", G_CALLBACK(say), const_cast<char*>("unfocused"));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GdkRectangle last_size{};
  g_signal_connect(window, "size-allocate", G_CALLBACK(redraw_slowly), &last_size);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_HUP | G_IO_IN | G_IO_ERR), on_stdin, window);
  gtk_widget_show_all(window);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
