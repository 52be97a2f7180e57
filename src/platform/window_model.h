#pragma once
// The window "main" as the rest of the process sees it. The GTK window backs it when there is a
// display; under --ipc-stdio it stands alone and tests drive it.
#include <functional>
#include <string>

namespace platform {

// What the toolkit window does when the process shows or hides it.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  // `activation_token`: the desktop's token of the launch that asked (empty when none came), which
  // lets the window come forward with the focus.
  virtual void present(const std::string& activation_token) = 0;
  virtual void conceal() = 0;
};

class WindowModel {
 public:
  bool visible() const { return visible_; }
  bool focused() const { return focused_; }
  // How many times the window was asked to show.
  unsigned long shows() const { return shows_; }

  // The backend must outlive the model or be detached with nullptr.
  void set_backend(WindowBackend* backend) { backend_ = backend; }

  void show(const std::string& activation_token = {}) {
    visible_ = true;
    ++shows_;
    if (backend_) backend_->present(activation_token);
  }
  void hide() {
    visible_ = false;
    focused_ = false;
    if (backend_) backend_->conceal();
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
  unsigned long shows_ = 0;
  WindowBackend* backend_ = nullptr;
  std::function<void()> on_focus_;
};

}  // namespace platform
