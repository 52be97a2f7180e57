#pragma once
// The web view of the main window, with its own web context: dropping the view's last reference
// ends its web and network processes.
#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// Settles the web engine's process-wide choices; call before any other thread may read the
// environment and before the first window.
void prepare_web_engine();

// A new view (a floating reference) that keeps its data (local storage) under `data_dir` and
// navigates only within the app's own pages.
WebKitWebView* make_web_view(const std::filesystem::path& data_dir);

// Drops what the view's engine keeps only to load again faster (its memory cache).
void drop_web_caches(WebKitWebView* view);

// Once no view is left: drops this process's resident pages of the engine's libraries (they stay in
// the page cache, so the next view faults them back in without reading the disk). Failing, it
// only logs at debug level.
void hand_back_engine_pages();

}  // namespace shell
