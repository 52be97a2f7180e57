#pragma once
// A private connection to the session bus whose incoming calls and signals are dispatched on a
// GLib loop thread of its own, so that KWin's calls never wait on the GTK main loop.
// Backend-internal: includes GIO.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/wayland/glib_loop.h"

namespace platform::kde {

class SessionBus {
 public:
  // Null (and a log line) when the session bus cannot be reached.
  static std::unique_ptr<SessionBus> connect();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  GDBusConnection* connection() const { return connection_; }
  std::string unique_name() const { return g_dbus_connection_get_unique_name(connection_); }
  // Runs `task` on the bus thread and waits: what it registers (objects, name watches) is
  // dispatched there, and what it unregisters gets no callback afterwards.
  void on_bus_thread(const std::function<void()>& task) { loop_.run(task); }

 private:
  SessionBus() = default;

  wayland::GlibLoop loop_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace platform::kde
