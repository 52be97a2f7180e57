#pragma once
// Finding and closing the application's top-level window on a real X display, for the window
// tests and benchmarks. Header-only: only programs that link Xlib include it.
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

namespace support {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Windows vanish while the tree is walked (the application makes and drops windows as it starts):
// the X error that a request about one of them brings is expected, not the end of the process.
// Xlib's handler is process-wide, so it is swapped for the walk only.
class VanishedWindowsTolerated {
 public:
  explicit VanishedWindowsTolerated(Display* display)
      : display_(display), previous_(XSetErrorHandler(&ignore)) {}
  ~VanishedWindowsTolerated() {
    XSync(display_, False);  // the errors of the walk's requests arrive while the handler is ours
    XSetErrorHandler(previous_);
  }
  VanishedWindowsTolerated(const VanishedWindowsTolerated&) = delete;
  VanishedWindowsTolerated& operator=(const VanishedWindowsTolerated&) = delete;

 private:
  static int ignore(Display*, XErrorEvent*) { return 0; }
  Display* display_;
  XErrorHandler previous_;
};

// The first window below `root`, depth first, whose name is `title`.
inline std::optional<Window> find_window_below(Display* display, Window root, const std::string& title) {
  Window parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found) found = find_window_below(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

inline std::optional<Window> find_window(Display* display, Window root, const std::string& title) {
  VanishedWindowsTolerated tolerated(display);
  return find_window_below(display, root, title);
}

inline bool mapped(Display* display, Window window) {
  VanishedWindowsTolerated tolerated(display);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// What a window manager sends when the user presses the close button.
inline void request_close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace support
