#pragma once
// A thread running a GLib main loop on a context of its own, where the Wayland backends receive
// D-Bus signals and name changes. No GLib header is included here.
#include <functional>
#include <memory>

namespace platform::wayland {

class GlibLoop {
 public:
  GlibLoop();   // starts the thread and waits until its loop runs
  ~GlibLoop();  // quits the loop and joins the thread
  GlibLoop(const GlibLoop&) = delete;
  GlibLoop& operator=(const GlibLoop&) = delete;

  // Runs `task` on the loop's thread, with the loop's context as the thread default (so signal
  // subscriptions made there deliver on this loop), and waits for it to return.
  void run(const std::function<void()>& task);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::wayland
