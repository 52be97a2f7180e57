#include "platform/kde/session_bus.h"

#include "obs/log.h"
#include "platform/wayland/gio_ptr.h"

namespace platform::kde {

std::unique_ptr<SessionBus> SessionBus::connect() {
  GError* raw_error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  if (!address) {
    wayland::ErrorPtr error(raw_error);
    obs::log(obs::Level::warning, "kde", std::string("no session bus: ") + error->message);
    return nullptr;
  }
  std::unique_ptr<SessionBus> bus(new SessionBus);
  bus->on_bus_thread([&] {
    bus->connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw_error);
  });
  g_free(address);
  if (!bus->connection_) {
    wayland::ErrorPtr error(raw_error);
    obs::log(obs::Level::warning, "kde",
             std::string("could not connect to the session bus: ") + error->message);
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(bus->connection_, FALSE);
  return bus;
}

SessionBus::~SessionBus() {
  if (!connection_) return;
  on_bus_thread([this] {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  });
}

}  // namespace platform::kde
