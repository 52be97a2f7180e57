#pragma once
// What command handlers may use: the managed state created once by the setup step, and the
// application handle (window, events, the shared worker pool). Start-up fills it in its order;
// every field is set before the first command runs.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "auth/auth_state.h"
#include "platform/probes.h"
#include "platform/window_model.h"
#include "server/browser_link.h"
#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "sync/sync_status.h"
#include "trackers/tracker_control.h"
#include "util/event_sink.h"
#include "util/task_loop.h"
#include "util/worker_pool.h"

namespace analytics {
class Sender;
}
namespace tray {
class TrayMenu;
}

namespace commands {

struct AppState {
  // The application handle.
  std::filesystem::path app_data_dir;
  util::TaskLoop* loop = nullptr;
  util::EventSink* events = nullptr;
  util::WorkerPool* pool = nullptr;
  platform::WindowModel* window = nullptr;

  // Managed state.
  std::shared_ptr<auth::AuthState> auth;
  std::shared_ptr<storage::CaptureStore> captures;
  std::string analytics_session_id;
  std::shared_ptr<settings::SettingsState> settings;
  std::shared_ptr<trackers::TrackerControl> control;
  std::shared_ptr<platform::Probes> probes;
  std::string backend_url;  // without trailing "/"

  // Shows or hides the window in the taskbar and pager; the GTK shell sets it, headless has none.
  // Any thread.
  std::function<void(bool)> apply_hide_dock = [](bool) {};
  // Rebuilds the tray menu in this language on its next render; set by the tray.
  std::function<void(const std::string&)> relabel_tray = [](const std::string&) {};
  server::BrowserLink browser_link;
  tray::TrayMenu* tray = nullptr;
  std::shared_ptr<syncing::SyncStatus> sync_status;
  analytics::Sender* analytics = nullptr;  // on the shared pool
  // Runs after each page of rows an export writes; the application has none, a test pauses there.
  std::function<void()> export_page_written;
  // Set once the process is quitting: work in flight is abandoned where it can be.
  const std::atomic<bool>* quitting = nullptr;
};

}  // namespace commands
