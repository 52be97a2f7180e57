#include "shell/tray_host_watch.h"

#include <gio/gio.h>

namespace shell {

TrayHostWatch::TrayHostWatch(std::function<void(bool present)> changed) : changed_(std::move(changed)) {
  watch_id_ = g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer self) {
        static_cast<TrayHostWatch*>(self)->changed_(true);
      },
      [](GDBusConnection*, const char*, gpointer self) {
        static_cast<TrayHostWatch*>(self)->changed_(false);
      },
      this, nullptr);
}

TrayHostWatch::~TrayHostWatch() {
  g_bus_unwatch_name(watch_id_);
}

}  // namespace shell
