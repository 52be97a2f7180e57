#pragma once
// The process's shared connection to the session bus, held for the window's lifetime so that the
// bus's optional services (the tray above all) never decide whether the app runs. GLib ends a
// process whose shared session connection closes; this turns that off, and logs once when there
// is no bus or it goes away: those features are unavailable, the window and the page carry on.
//
// Main thread; make it before the tray reaches the bus.
#include <functional>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GError GError;

namespace shell {

class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Runs `gone` on the main thread if the bus goes away later.
  void on_gone(std::function<void()> gone) { gone_ = std::move(gone); }

 private:
  static void closed(GDBusConnection*, int, GError* error, void* self);

  GDBusConnection* connection_ = nullptr;  // owned reference; none without a bus
  std::function<void()> gone_;
};

}  // namespace shell
