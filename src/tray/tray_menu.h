#pragma once
// TrayMenu: the status-bar icon "main" as a model, with its menu, tooltip, title and image, and
// the actions of its items. Renders (once a second from the status updater, and on request) run
// on the main loop; they decide the tracking state, tell the interface when it changed
// ("tracking-state"), and bring the view up to date, rebuilding the menu only when the scope, the
// task list or the language changed. A backend (the indicator) may be attached to draw it.
//
// Where the probes offer a status icon of our own (GNOME's top bar), every render shows the view
// there too, and its activations are clicks.
//
// Created once by the setup step and owned by the application; every pointer in TrayDeps must
// outlive it, and the turn lane must have run its last task before it goes. Locks: the session
// lock comes first (set_tasks runs inside it); `scoped` and `shown` are never held together. A
// store write that does not answer may hold the session lock: renders and clicks only read the
// identity, the pause switch's clicks go to the turn lane, and a Quit's end arms its bound before
// it waits there.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tray/tracking_state.h"
#include "tray/tray_backend.h"
#include "tray/tray_menu_model.h"
#include "tray/tray_scope.h"
#include "tray/tray_tasks.h"
#include "util/clock.h"
#include "util/result.h"

namespace auth {
class AuthState;
}
namespace platform {
class StatusIcon;
class WindowModel;
}  // namespace platform
namespace settings {
class SettingsState;
}
namespace storage {
class CaptureStore;
}
namespace util {
class EventSink;
class TaskLoop;
class WorkerPool;
}  // namespace util

namespace tray {

inline constexpr const char* kCaptureSessionUnavailable = "capture session unavailable";
inline constexpr const char* kFollowsTaskTimer = "Workspace capture follows the task timer";

struct TrayDeps {
  std::shared_ptr<auth::AuthState> auth;
  std::shared_ptr<trackers::TrackerControl> control;
  std::shared_ptr<settings::SettingsState> settings;
  std::shared_ptr<platform::Probes> probes;
  // Whose problem (a full disk, an unusable store) stops recording; none: never stopped for it.
  std::shared_ptr<storage::CaptureStore> captures;
  util::EventSink* events = nullptr;
  util::TaskLoop* loop = nullptr;
  // Runs the pause switch's clicks in turn with the commands that take the session lock; none: on
  // the clicking thread.
  util::WorkerPool* turn_lane = nullptr;
  platform::WindowModel* window = nullptr;
  const util::Clock* clock = &util::system_clock();
  std::function<void()> quit;  // ends the process with exit code 0
  std::string version;         // the package version shown in the menu
};

// What the icon shows now.
struct TrayView {
  TrayIcon icon = TrayIcon::tracking;
  std::string tooltip;
  std::string title;  // the running timer's text, empty without one
  Menu menu;
};

class TrayMenu {
 public:
  // Builds the first menu and image for the current scope; sets no tooltip or title.
  explicit TrayMenu(TrayDeps deps);
  ~TrayMenu();
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // Main thread. Draws the whole current view on `backend` and then only changes; nullptr
  // detaches. The backend must stay alive until detached.
  void attach(TrayBackend* backend);
  // Main thread: one render.
  void render();
  // Any thread: posts one render to the main loop.
  void refresh();
  // Any thread: the menu is rebuilt on the next render (a new language), which is posted.
  void relabel();
  TrayView view() const;

  std::string_view tracking_state() const;
  // Both wait on the session lock: never on the main loop.
  util::Status set_paused(bool paused);
  void set_in_setup(bool in_setup);
  // Run inside the session lock; the next render rebuilds the menu.
  void set_tasks(std::vector<TrayTask> tasks, std::optional<TrayTimer> timer, std::uint64_t epoch);

  // Main thread: a click on the item `id`.
  void click(std::string_view id);
  void show_main();
  void emit_task_action(std::string_view id);

 private:
  TrayScope scope() const { return TrayScope::current(deps_.auth.get(), deps_.control.get()); }
  struct Decision {
    TrackingState state;
    std::string_view tip_key;            // the tooltip's text key when it is not the state's own
    std::uint64_t room_needed = 0;       // the bytes its text asks to free, for "%size%"
    HeldAtQuit held = HeldAtQuit::none;  // what a quit now does with the recording held
  };
  Decision decide(const TrayScope& scope) const;
  std::string locale() const;
  void emit(std::string_view name, const std::string& payload) const;
  // Under `mutex_`: the parts of the view, each pushed to the backend only when it changed.
  void show_texts(TrayIcon icon, std::string tooltip, std::string title);
  void set_pause_switch(TrackingState state);
  void set_item_enabled(std::string_view id, bool enabled);

  const TrayDeps deps_;
  platform::StatusIcon* const status_icon_;    // none where the desktop draws no icon of ours
  std::atomic<std::uint8_t> last_state_{255};  // 255: nothing reported yet
  std::atomic<bool> in_setup_{true};
  std::atomic<bool> dirty_{false};

  mutable std::mutex scoped_mutex_;
  std::optional<ScopedTasks> scoped_;  // guarded by scoped_mutex_

  mutable std::mutex mutex_;  // the "shown" lock: everything below
  TrayScope shown_scope_;
  HeldAtQuit shown_held_ = HeldAtQuit::none;
  TrayView view_;
  TrayBackend* backend_ = nullptr;
};

}  // namespace tray
