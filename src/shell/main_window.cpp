#include "shell/main_window.h"

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "shell/activation_token.h"
#include "shell/app_scheme.h"
#include "shell/web_view_factory.h"
#include "shell/window_icon.h"

namespace shell {
namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 720;
constexpr int kMinWidth = 880;
constexpr int kMinHeight = 600;
// The window shows at the latest this long after it was asked to, painted or not.
constexpr unsigned kPageReadyTimeoutMs = 4000;

}  // namespace

// GLib signal handlers, with access to the window they were connected for.
struct MainWindowSignals {
  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->request_close();
    return TRUE;  // never destroy: closing only hides
  }
  static gboolean focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->model_.focus_gained();
    return FALSE;
  }
  static gboolean focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->model_.focus_lost();
    return FALSE;
  }
  static gboolean state_event(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) static_cast<MainWindow*>(self)->state_changed();
    return FALSE;
  }
  static void layout_changed(GObject*, GParamSpec*, gpointer self) {
    static_cast<MainWindow*>(self)->state_changed();
  }
  static gboolean quit(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer self) {
    static_cast<MainWindow*>(self)->on_quit_();
    return TRUE;
  }
};

MainWindow::MainWindow(platform::WindowModel& model, std::filesystem::path data_dir,
                       std::function<void()> on_quit)
    : model_(model), data_dir_(std::move(data_dir)), on_quit_(std::move(on_quit)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "VemtoTracking");
  gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // The page draws the title bar with the window's buttons: a title bar that is never shown keeps
  // GTK's own frame (resize edges, shadow) and tells the window manager to draw none.
  GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(no_title_bar, TRUE);
  gtk_window_set_titlebar(GTK_WINDOW(window_), no_title_bar);
  if (GdkPixbuf* icon = draw_window_icon()) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }

  overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window_), overlay_);
  last_screen_ = std::make_unique<LastScreen>(GTK_OVERLAY(overlay_));
  view_ = make_web_view(data_dir_);
  gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_accel_group_connect(accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE,
                          g_cclosure_new(G_CALLBACK(MainWindowSignals::quit), this, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators);
  g_object_unref(accelerators);

  g_signal_connect(window_, "delete-event", G_CALLBACK(MainWindowSignals::delete_event), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(MainWindowSignals::focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(MainWindowSignals::focus_out), this);
  // After GTK's own handler, which records the new state.
  g_signal_connect_after(window_, "window-state-event", G_CALLBACK(MainWindowSignals::state_event), this);
  g_signal_connect(gtk_widget_get_settings(window_), "notify::gtk-decoration-layout",
                   G_CALLBACK(MainWindowSignals::layout_changed), this);
  model_.set_backend(this);
}

MainWindow::~MainWindow() {
  model_.set_backend(nullptr);
  if (ready_timeout_) g_source_remove(ready_timeout_);
  last_screen_.reset();
  g_signal_handlers_disconnect_by_data(gtk_widget_get_settings(window_), this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void MainWindow::present(const std::string& activation_token) {
  release_timer_.reset();
  if (!activation_token.empty()) activation_token_ = activation_token;
  if (view_) {
    last_screen_->forget();
  } else {
    build_page();
    // The new page paints under the picture: only the page's first screen replaces it.
    if (last_screen_->cover()) map_now();
  }
  if (page_ready_) {
    map_now();
    return;
  }
  show_waiting_ = !gtk_widget_get_mapped(window_);
  if (ready_timeout_) return;
  ready_timeout_ = g_timeout_add(
      kPageReadyTimeoutMs,
      [](gpointer self) -> gboolean {
        static_cast<MainWindow*>(self)->ready_timeout_ = 0;
        static_cast<MainWindow*>(self)->page_ready(true);
        return G_SOURCE_REMOVE;
      },
      this);
}

void MainWindow::conceal() {
  show_waiting_ = false;
  activation_token_.clear();
  last_screen_->uncover();
  if (view_ && page_ready_ && gtk_widget_get_mapped(window_)) last_screen_->take(view_);
  gtk_widget_hide(window_);
  wait_to_release();
}

void MainWindow::wait_to_release() {
  if (!view_ || release_timer_) return;
  release_timer_ = GlibSource(g_timeout_add(
      static_cast<guint>(release_delay_.count()),
      [](gpointer self) -> gboolean {
        static_cast<MainWindow*>(self)->release_timer_.release();
        static_cast<MainWindow*>(self)->hidden_for_a_while();
        return G_SOURCE_REMOVE;
      },
      this));
}

void MainWindow::release_page_when_hidden(std::chrono::milliseconds delay,
                                          std::function<bool()> page_works_hidden) {
  release_delay_ = delay;
  page_works_hidden_ = std::move(page_works_hidden);
}

void MainWindow::on_view_changed(std::function<void(WebKitWebView*)> listener) {
  view_listeners_.push_back(std::move(listener));
}

void MainWindow::hidden_for_a_while() {
  if (model_.visible() || !view_) return;
  if (page_works_hidden_() || last_screen_->taking()) {
    // Asked again later: the page's work may end (an answered dialog, a signed-out workspace),
    // the picture of its last screen be taken.
    drop_web_caches(view_);
    wait_to_release();
    return;
  }
  const char* uri = webkit_web_view_get_uri(view_);
  last_uri_ = uri ? uri : "";
  set_view(nullptr);
  // The view's teardown freed its backing store and page state here: hand the pages back, and
  // the pages of the engine's code that ran for it.
  malloc_trim(0);
  hand_back_engine_pages();
}

// A new view at the address the page had; the show waits for its first screen.
void MainWindow::build_page() {
  page_ready_ = false;
  set_view(make_web_view(data_dir_));
  webkit_web_view_load_uri(
      view_, last_uri_.starts_with(std::string(kAppOrigin) + "/") ? last_uri_.c_str() : kStartPage);
}

void MainWindow::set_view(WebKitWebView* view) {
  if (view_) {
    for (const auto& listener : view_listeners_) listener(nullptr);
    gtk_widget_destroy(GTK_WIDGET(std::exchange(view_, nullptr)));  // its processes end with it
  }
  if (!view) return;
  view_ = view;
  gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));
  for (const auto& listener : view_listeners_) listener(view_);
}

void MainWindow::page_ready(bool painted) {
  page_ready_ = true;
  if (painted) last_screen_->uncover();
  // The wait ends once nothing waits for the page: neither a show nor the picture over it.
  if (ready_timeout_ && !last_screen_->covering()) {
    g_source_remove(ready_timeout_);
    ready_timeout_ = 0;
  }
  if (show_waiting_) map_now();
}

void MainWindow::map_now() {
  show_waiting_ = false;
  present_with_token(window_, std::exchange(activation_token_, {}));
  if (after_present_) after_present_();
}

void MainWindow::load_start_page() {
  webkit_web_view_load_uri(view_, kStartPage);
  // A start that stays hidden (at login) lets the page go as a closed window does.
  if (!model_.visible()) wait_to_release();
}

void MainWindow::set_hide_dock(bool hide) {
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), hide);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), hide);
}

void MainWindow::request_close() {
  if (close_handler_) {
    close_handler_();
  } else {
    model_.close_requested();
  }
}

void MainWindow::minimize() {
  gtk_window_iconify(GTK_WINDOW(window_));
}

void MainWindow::toggle_maximize() {
  if (gtk_window_is_maximized(GTK_WINDOW(window_)))
    gtk_window_unmaximize(GTK_WINDOW(window_));
  else
    gtk_window_maximize(GTK_WINDOW(window_));
}

bool MainWindow::maximized() const {
  return gtk_window_is_maximized(GTK_WINDOW(window_));
}

std::string MainWindow::button_layout() const {
  gchar* layout = nullptr;
  g_object_get(gtk_widget_get_settings(window_), "gtk-decoration-layout", &layout, nullptr);
  std::string text = layout ? layout : "";
  g_free(layout);
  return text;
}

void MainWindow::state_changed() {
  if (state_listener_) state_listener_();
}

void MainWindow::begin_move_drag() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

}  // namespace shell
