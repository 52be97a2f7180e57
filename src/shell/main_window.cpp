#include "shell/main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "shell/app_scheme.h"
#include "shell/window_icon.h"

namespace shell {
namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 720;
constexpr int kMinWidth = 880;
constexpr int kMinHeight = 600;
// The window shows at the latest this long after it was asked to, painted or not.
constexpr unsigned kPageReadyTimeoutMs = 4000;
constexpr double kMemoryCheckSeconds = 300;

// The app's own pages, and the empty documents of its frames (the sandboxed analytics frame).
bool may_navigate_to(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  return text.starts_with(std::string(kAppOrigin) + "/") || text == "about:blank" || text == "about:srcdoc";
}

WebKitWebView* make_web_view(const std::filesystem::path& data_dir) {
  auto data = (data_dir / "webview").string();
  auto cache = (data_dir / "webview-cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  // The web process measures its own footprint by reading all of /proc/self/smaps, by default
  // every 30 s, the largest cost of a window at rest; one small page grows slowly.
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                  "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(manager);
  register_app_scheme(context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The screens are flat 2D: painted on the CPU they cost less at rest than composited layers,
  // whose raster and GL threads under a software GL driver wake with every change.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Tests and debugging read the page's console (the web view writes it to standard error).
  if (const char* console = std::getenv("ORVALUNE_WEB_CONSOLE"); console && *console == '1') {
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }
  // Dropped files would navigate the view away from the app.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  return view;
}

}  // namespace

void prepare_web_engine() {
  // WebKit's memory-pressure monitor reads /proc/meminfo every 1 to 5 s for the life of the process,
  // even while the window is hidden; one small page gives it nothing to reclaim. A value the user
  // set is kept.
  setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
}

// GLib signal handlers, with access to the window they were connected for.
struct MainWindowSignals {
  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->model_.close_requested();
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
  static gboolean quit(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer self) {
    static_cast<MainWindow*>(self)->on_quit_();
    return TRUE;
  }
  // Only the app's own pages load in the view; links go out through the opener.
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (!may_navigate_to(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
};

MainWindow::MainWindow(platform::WindowModel& model, const std::filesystem::path& data_dir,
                       std::function<void()> on_quit)
    : model_(model), on_quit_(std::move(on_quit)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "VemtoTracking");
  gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  if (GdkPixbuf* icon = draw_window_icon()) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }

  view_ = make_web_view(data_dir);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_accel_group_connect(accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE,
                          g_cclosure_new(G_CALLBACK(MainWindowSignals::quit), this, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(window_), accelerators);
  g_object_unref(accelerators);

  g_signal_connect(window_, "delete-event", G_CALLBACK(MainWindowSignals::delete_event), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(MainWindowSignals::focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(MainWindowSignals::focus_out), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(MainWindowSignals::decide_policy), this);
  model_.set_backend(this);
}

MainWindow::~MainWindow() {
  model_.set_backend(nullptr);
  if (ready_timeout_) g_source_remove(ready_timeout_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
}

void MainWindow::present() {
  if (page_ready_) {
    map_now();
    return;
  }
  show_waiting_ = true;
  if (ready_timeout_) return;
  ready_timeout_ = g_timeout_add(
      kPageReadyTimeoutMs,
      [](gpointer self) -> gboolean {
        static_cast<MainWindow*>(self)->ready_timeout_ = 0;
        static_cast<MainWindow*>(self)->page_ready();
        return G_SOURCE_REMOVE;
      },
      this);
}

void MainWindow::conceal() {
  show_waiting_ = false;
  gtk_widget_hide(window_);
}

void MainWindow::page_ready() {
  page_ready_ = true;
  if (ready_timeout_) {
    g_source_remove(ready_timeout_);
    ready_timeout_ = 0;
  }
  if (show_waiting_) map_now();
}

void MainWindow::map_now() {
  show_waiting_ = false;
  gtk_widget_show_all(window_);
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::load_start_page() {
  webkit_web_view_load_uri(view_, kStartPage);
}

void MainWindow::set_hide_dock(bool hide) {
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), hide);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), hide);
}

void MainWindow::begin_move_drag() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

}  // namespace shell
