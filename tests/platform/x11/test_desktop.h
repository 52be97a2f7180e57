#pragma once
// Windows made by the test on the Xvfb server, with the properties a window manager and
// applications would set. Plain Xvfb has no window manager, so the test plays its part.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace support {

struct WindowSpec {
  std::optional<std::string> app_class;    // WM_CLASS class part
  std::string app_instance = "instance";   // WM_CLASS instance part, set with the class
  std::optional<std::string> net_wm_name;  // _NET_WM_NAME, UTF-8
  std::optional<std::string> wm_name;      // WM_NAME as Latin-1 STRING
  std::optional<unsigned long> pid;        // _NET_WM_PID
  int x = 10, y = 10;
  unsigned width = 200, height = 100;
  unsigned long background = 0x000000;  // 24-bit RGB
  bool mapped = true;
};

class TestDesktop {
 public:
  TestDesktop() : display_(XOpenDisplay(nullptr), XCloseDisplay) {
    if (!display_) throw std::runtime_error("no X display for the test");
  }

  Display* display() const { return display_.get(); }
  Window root() const { return DefaultRootWindow(display_.get()); }

  Window create(const WindowSpec& spec) {
    Display* d = display();
    const Window w =
        XCreateSimpleWindow(d, root(), spec.x, spec.y, spec.width, spec.height, 0, 0, spec.background);
    if (spec.app_class) {
      std::string name = spec.app_instance;
      std::string app = *spec.app_class;
      XClassHint hint{name.data(), app.data()};
      XSetClassHint(d, w, &hint);
    }
    if (spec.net_wm_name) set_bytes(w, "_NET_WM_NAME", atom("UTF8_STRING"), *spec.net_wm_name);
    if (spec.wm_name) set_bytes(w, "WM_NAME", XA_STRING, *spec.wm_name);
    if (spec.pid) set_longs(w, "_NET_WM_PID", XA_CARDINAL, {*spec.pid});
    if (spec.mapped) XMapWindow(d, w);
    XSync(d, False);
    return w;
  }

  void set_active(Window w) { set_longs(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW, {w}); }
  // The window manager's list, and the server's stack to match (what the screen shows).
  void set_stacking(const std::vector<unsigned long>& bottom_to_top) {
    for (const unsigned long w : bottom_to_top) XRaiseWindow(display(), w);
    set_longs(root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW, bottom_to_top);
  }
  void set_hidden(Window w) { set_longs(w, "_NET_WM_STATE", XA_ATOM, {atom("_NET_WM_STATE_HIDDEN")}); }

  Atom atom(const char* name) { return XInternAtom(display(), name, False); }

  void set_bytes(Window w, const char* property, Atom type, const std::string& value) {
    XChangeProperty(display(), w, atom(property), type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    XSync(display(), False);
  }

  void set_longs(Window w, const char* property, Atom type, const std::vector<unsigned long>& values) {
    XChangeProperty(display(), w, atom(property), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(display(), False);
  }

 private:
  std::unique_ptr<Display, int (*)(Display*)> display_;
};

// Polls `condition` until it holds or `timeout` passes; input reaches the server asynchronously.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace support
