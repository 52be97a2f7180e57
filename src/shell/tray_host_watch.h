#pragma once
// Whether a tray host shows our indicator: some process owns org.kde.StatusNotifierWatcher on the
// session bus (KDE, sway's bar, GNOME with the AppIndicator extension). Without one nothing on the
// desktop shows that the program runs once its window is closed (see CloseNotice), so the owner of
// this watch is told, and told again as a host comes or goes. Main thread only.
#include <functional>

namespace shell {

class TrayHostWatch {
 public:
  // `changed` runs on the main thread with whether a host is there: once soon after the start
  // (false also when there is no session bus), then at each change.
  explicit TrayHostWatch(std::function<void(bool present)> changed);
  ~TrayHostWatch();
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;

 private:
  std::function<void(bool)> changed_;
  unsigned watch_id_ = 0;
};

}  // namespace shell
