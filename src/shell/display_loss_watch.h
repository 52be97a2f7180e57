#pragma once
// GDK ends the process with status 1 when its display goes away (the compositor or the X server
// ended, as at a log-out): on Wayland right after logging why, on X11 from Xlib's handler for a
// lost connection. The watch catches either and runs `on_lost` first; `on_lost` ends the process
// itself, so GDK's exit is never reached. One watch at a time.
#include <functional>
#include <string_view>

namespace shell {

class DisplayLossWatch {
 public:
  explicit DisplayLossWatch(std::function<void()> on_lost);
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

  // Whether GDK's `message` says that the display is gone.
  static bool tells_display_loss(std::string_view message);

 private:
  std::function<void()> on_lost_;
};

}  // namespace shell
