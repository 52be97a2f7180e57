#pragma once
// Where no icon of ours shows on the desktop (no tray host, no top-bar icon), nothing says that the
// program goes on recording once its window is closed. The first close of a run there keeps the
// window up a moment while the page says so, and that starting the program again brings the window
// back; the window hides at the person's OK (a second close), or after `kHideAfter`, unless it was
// shown meanwhile. The page closes at once for a person who asked not to be told again.
#include <chrono>
#include <functional>

#include "platform/window_model.h"
#include "shell/glib_source.h"

namespace shell {

class CloseNotice {
 public:
  static constexpr std::chrono::seconds kHideAfter{20};

  // `tell` shows (true) or takes away (false) the page's line. `window` must outlive this object.
  CloseNotice(platform::WindowModel& window, std::function<void(bool shown)> tell);
  CloseNotice(const CloseNotice&) = delete;
  CloseNotice& operator=(const CloseNotice&) = delete;

  // Whether an icon of ours shows on the desktop; none until told.
  void set_icon_visible(bool visible) { icon_visible_ = visible; }
  // A close of the window: hides it, or tells first.
  void close();

 private:
  void end(bool hide);

  platform::WindowModel& window_;
  std::function<void(bool)> tell_;
  bool icon_visible_ = false;
  bool told_ = false;
  bool showing_ = false;
  unsigned long shows_when_told_ = 0;
  GlibSource hide_later_;  // while the line shows
};

}  // namespace shell
