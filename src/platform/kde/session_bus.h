#pragma once
// A private connection to the session bus whose incoming calls and signals are dispatched on a
// thread of its own, so that KWin's calls never wait on the GTK main loop. Backend-internal:
// includes GIO.
#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
  // Runs `setup` with the bus thread's context as the thread default, so that what it registers
  // (objects, name watches) is dispatched on the bus thread. Only before start().
  void register_here(const std::function<void()>& setup);
  void start();
  // Stops dispatching; call before destroying what the callbacks use.
  void stop();

 private:
  SessionBus(GMainContext* context, GDBusConnection* connection);

  GMainContext* context_;
  std::atomic<bool> stopping_{false};
  GDBusConnection* connection_;
  std::jthread thread_;
};

// Frees a GError on scope exit.
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string text() const { return error ? error->message : "unknown error"; }
};

}  // namespace platform::kde
