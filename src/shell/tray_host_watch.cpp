#include "shell/tray_host_watch.h"

#include <gio/gio.h>

#include "platform/status_icon.h"

namespace shell {
namespace {

// Whether our own icon is shown, on its way from the icon's thread to the main thread.
struct OwnIconNews {
  std::weak_ptr<TrayHostWatch*> watch;
  bool shown;
};

}  // namespace

TrayHostWatch::TrayHostWatch(platform::StatusIcon* own_icon, std::function<void(bool visible)> changed)
    : changed_(std::move(changed)), own_icon_(own_icon), self_(std::make_shared<TrayHostWatch*>(this)) {
  watch_id_ = g_bus_watch_name(
      G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer self) {
        static_cast<TrayHostWatch*>(self)->host_ = true;
        static_cast<TrayHostWatch*>(self)->update();
      },
      [](GDBusConnection*, const char*, gpointer self) {
        static_cast<TrayHostWatch*>(self)->host_ = false;
        static_cast<TrayHostWatch*>(self)->update();
      },
      this, nullptr);
  if (!own_icon_) return;
  own_icon_->on_shown([watch = std::weak_ptr(self_)](bool shown) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto* news = static_cast<OwnIconNews*>(data);
          if (auto self = news->watch.lock()) {
            (*self)->own_shown_ = news->shown;
            (*self)->update();
          }
          return G_SOURCE_REMOVE;
        },
        new OwnIconNews{watch, shown}, [](gpointer data) { delete static_cast<OwnIconNews*>(data); });
  });
}

TrayHostWatch::~TrayHostWatch() {
  if (own_icon_) own_icon_->on_shown(nullptr);
  g_bus_unwatch_name(watch_id_);
}

void TrayHostWatch::update() {
  changed_(host_ || own_shown_);
}

}  // namespace shell
