#pragma once
// The window "main" as the rest of the process sees it. The GTK window backs it when there is a
// display; under --ipc-stdio it stands alone and tests drive it.
#include <functional>

namespace app {

class WindowModel {
 public:
  bool visible() const { return visible_; }
  bool focused() const { return focused_; }

  void show() { visible_ = true; }
  void hide() {
    visible_ = false;
    focused_ = false;
  }
  // A close request only hides the window; the process goes on.
  void close_requested() { hide(); }
  void focus_gained() {
    focused_ = true;
    if (on_focus_) on_focus_();
  }
  void focus_lost() { focused_ = false; }
  void on_focus(std::function<void()> handler) { on_focus_ = std::move(handler); }

 private:
  bool visible_ = false;  // created hidden
  bool focused_ = false;
  std::function<void()> on_focus_;
};

}  // namespace app
