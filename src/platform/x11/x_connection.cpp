#include "platform/x11/x_connection.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The error handler is process-wide: errors on our connections are dropped (the failing call
// reports them), those on anyone else's go to the handler that was there before.
std::mutex registry_mutex;
std::vector<Display*> our_displays;
XErrorHandler previous_handler = nullptr;

bool is_ours(Display* display) {
  std::lock_guard lock(registry_mutex);
  return std::find(our_displays.begin(), our_displays.end(), display) != our_displays.end();
}

int on_x_error(Display* display, XErrorEvent* event) {
  if (is_ours(display) || previous_handler == nullptr) return 0;
  return previous_handler(display, event);
}

// The server going away ends the process by default; on our connections it only marks them lost.
XIOErrorHandler previous_io_handler = nullptr;

int on_io_error(Display* display) {
  if (is_ours(display) || previous_io_handler == nullptr) return 0;
  return previous_io_handler(display);
}

void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    previous_handler = XSetErrorHandler(on_x_error);
    previous_io_handler = XSetIOErrorHandler(on_io_error);
  });
}

}  // namespace

std::unique_ptr<XConnection> XConnection::open(std::string& why) {
  XInitThreads();
  install_handlers();
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    why = name && *name ? "cannot open X display \"" + std::string(name) + "\"" : "DISPLAY is not set";
    return nullptr;
  }
  return std::unique_ptr<XConnection>(new XConnection(display));
}

XConnection::XConnection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
  {
    std::lock_guard lock(registry_mutex);
    our_displays.push_back(display_);
  }
  XSetIOErrorExitHandler(display_, &XConnection::on_connection_lost, this);
  const char* names[] = {"_NET_ACTIVE_WINDOW",        "_NET_WM_PID",   "_NET_WM_NAME",         "UTF8_STRING",
                         "_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "WM_STATE"};
  Atom values[std::size(names)];
  XInternAtoms(display_, const_cast<char**>(names), std::size(names), False, values);
  atoms_ = Atoms{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
}

XConnection::~XConnection() {
  // Xlib blocks for ever closing a connection whose server is gone; that one is left behind.
  if (alive()) XCloseDisplay(display_);
  std::lock_guard lock(registry_mutex);
  std::erase(our_displays, display_);
}

void XConnection::on_connection_lost(Display*, void* self) {
  static_cast<XConnection*>(self)->lost_.store(true);
}

}  // namespace platform
