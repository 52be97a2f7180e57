#include "platform/x11/key_counter.h"

#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <string>

#include "obs/log.h"
#include "platform/x11/x_connection.h"

namespace platform {

KeyCounter::KeyCounter() {
  std::string why;
  connection_ = XConnection::open(why);
  if (connection_ && !listen(why)) connection_.reset();
  if (!connection_) {
    obs::log(obs::Level::warning, "keyboard", "key counter unavailable: " + why);
    return;
  }
  wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake_.valid()) {
    obs::log(obs::Level::warning, "keyboard", "key counter unavailable: no eventfd");
    connection_.reset();
    return;
  }
  count_.store(1);
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

KeyCounter::~KeyCounter() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  const std::uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
  thread_.join();
}

bool KeyCounter::listen(std::string& why) {
  Display* display = connection_->display();
  int event_base = 0;
  int error_base = 0;
  if (!XQueryExtension(display, "XInputExtension", &xi_opcode_, &event_base, &error_base)) {
    why = "the X server has no XInput extension";
    return false;
  }
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success) {
    why = "the X server has no XInput 2";
    return false;
  }
  unsigned char bits[XIMaskLen(XI_RawKeyPress)] = {};
  XISetMask(bits, XI_RawKeyPress);
  // Master devices only: each press also arrives from its slave device.
  XIEventMask mask{.deviceid = XIAllMasterDevices, .mask_len = sizeof bits, .mask = bits};
  if (XISelectEvents(display, connection_->root(), &mask, 1) != Success) {
    why = "cannot select raw key events";
    return false;
  }
  XSync(display, False);
  return true;
}

void KeyCounter::count_press() {
  std::uint32_t next = count_.load(std::memory_order_relaxed) + 1;
  if (next == 0) next = 1;
  count_.store(next, std::memory_order_relaxed);
}

void KeyCounter::run(std::stop_token stop) {
  Display* display = connection_->display();
  pollfd fds[2] = {{.fd = ConnectionNumber(display), .events = POLLIN},
                   {.fd = wake_.get(), .events = POLLIN}};
  while (!stop.stop_requested()) {
    while (connection_->alive() && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // The event's type is enough; its data (which key) is never fetched.
      const XGenericEventCookie& cookie = event.xcookie;
      if (cookie.type == GenericEvent && cookie.extension == xi_opcode_ && cookie.evtype == XI_RawKeyPress) {
        count_press();
      }
    }
    if (!connection_->alive() || (fds[0].revents & (POLLHUP | POLLERR))) {
      obs::log(obs::Level::warning, "keyboard", "key counter stopped: the X connection was lost");
      count_.store(0);
      return;
    }
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) return;
  }
}

}  // namespace platform
