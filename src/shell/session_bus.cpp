#include "shell/session_bus.h"

#include <gio/gio.h>

#include <string>

#include "obs/log.h"

namespace shell {
namespace {

constexpr std::string_view kUnavailable = "the tray icon is unavailable";

}  // namespace

SessionBus::SessionBus() {
  GError* error = nullptr;
  connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection_) {
    obs::log(obs::Level::warning, "startup",
             std::string("no session bus (") + (error ? error->message : "unknown") +
                 "): " + std::string(kUnavailable));
    g_clear_error(&error);
    return;
  }
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  g_signal_connect(connection_, "closed", G_CALLBACK(closed), this);
}

SessionBus::~SessionBus() {
  if (!connection_) return;
  g_signal_handlers_disconnect_by_data(connection_, this);
  g_object_unref(connection_);
}

void SessionBus::closed(GDBusConnection*, int, GError* error, void* self) {
  obs::log(obs::Level::warning, "startup",
           std::string("the session bus went away (") + (error ? error->message : "closed") +
               "): " + std::string(kUnavailable) + " until the next start");
  if (auto& gone = static_cast<SessionBus*>(self)->gone_) gone();
}

}  // namespace shell
