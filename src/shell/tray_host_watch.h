#pragma once
// Whether an icon of ours is visible: a tray host shows our indicator (some process owns
// org.kde.StatusNotifierWatcher on the session bus: KDE, sway's bar, GNOME with the AppIndicator
// extension), or the desktop draws our own status icon (GNOME's top bar, through our extension).
// Without either nothing on the desktop shows that the program runs once its window is closed (see
// CloseNotice), so the owner of this watch is told, and told again as they come or go. Main thread
// only.
#include <functional>
#include <memory>

namespace platform {
class StatusIcon;
}

namespace shell {

class TrayHostWatch {
 public:
  // `changed` runs on the main thread with whether an icon of ours is visible: once soon after the
  // start (false also when there is no session bus), then at each change. `own_icon` (none where
  // the desktop draws no icon of ours) must outlive the watch.
  TrayHostWatch(platform::StatusIcon* own_icon, std::function<void(bool visible)> changed);
  ~TrayHostWatch();
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;

 private:
  void update();

  std::function<void(bool)> changed_;
  platform::StatusIcon* own_icon_;
  unsigned watch_id_ = 0;
  bool host_ = false;
  bool own_shown_ = false;
  std::shared_ptr<TrayHostWatch*> self_;  // the icon's thread holds it weakly
};

}  // namespace shell
