#include "shell/web_view_factory.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string_view>

#include "platform/library_pages.h"
#include "shell/app_scheme.h"
#include "shell/script_dialogs.h"

namespace shell {
namespace {

constexpr double kMemoryCheckSeconds = 300;

// The web engine's libraries and the software GL driver (with its compiler) it and GDK load: while
// no web view exists nothing in this process runs their code.
constexpr std::string_view kEngineLibraries[] = {
    "/libwebkit2gtk-", "/libjavascriptcoregtk-", "/libLLVM", "/dri/", "/libgallium", "/libflite"};

// The app's own pages, and the empty documents of its frames (the sandboxed analytics frame).
bool may_navigate_to(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  return text.starts_with(std::string(kAppOrigin) + "/") || text == "about:blank" || text == "about:srcdoc";
}

// Only the app's own pages load in the view; links go out through the opener.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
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

WebKitWebContext* make_context(const std::filesystem::path& data_dir) {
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
  return context;
}

}  // namespace

void prepare_web_engine() {
  // WebKit's memory-pressure monitor reads /proc/meminfo every 1 to 5 s for the life of the process,
  // even while the window is hidden; one small page gives it nothing to reclaim. A value the user
  // set is kept.
  setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
}

WebKitWebView* make_web_view(const std::filesystem::path& data_dir) {
  WebKitWebContext* context = make_context(data_dir);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);  // the view holds the context, so its processes end with it
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // One page that never navigates back: nothing to keep for a return.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The screens are flat 2D: painted on the CPU they cost less at rest than composited layers,
  // whose raster and GL threads under a software GL driver wake with every change.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Tests and debugging read the page's console (the web view writes it to standard error).
  if (const char* console = std::getenv("ORVALUNE_WEB_CONSOLE"); console && *console == '1') {
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  }
  // Dropped files would navigate the view away from the app.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  answer_script_dialogs(view);
  return view;
}

void drop_web_caches(WebKitWebView* view) {
  WebKitWebsiteDataManager* manager =
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(view));
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

void hand_back_engine_pages() {
  auto dropped = platform::drop_clean_library_pages(kEngineLibraries);
  if (!dropped) {
    g_debug("engine library pages kept: %s", dropped.error().c_str());
  } else {
    g_debug("engine library pages handed back: %zu KiB of mappings", *dropped / 1024);
  }
}

}  // namespace shell
