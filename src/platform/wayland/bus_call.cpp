#include "platform/wayland/bus_call.h"

namespace platform::wayland {

util::Result<VariantPtr> call(GDBusConnection* bus, const BusAddress& to, const char* method, GVariant* args,
                              const char* reply_type, int timeout_ms) {
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, to.name, to.path, to.interface, method, args,
                                                G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                                timeout_ms, nullptr, &raw_error);
  if (!reply) {
    ErrorPtr error(raw_error);
    if (error) g_dbus_error_strip_remote_error(error.get());
    return util::err(std::string(method) + ": " + (error ? error->message : "no reply"));
  }
  return VariantPtr(reply);
}

std::string name_owner(GDBusConnection* bus, const char* name) {
  auto owner = call(bus, {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"},
                    "GetNameOwner", g_variant_new("(s)", name), "(s)", 1000);
  if (!owner) return {};
  const char* unique = nullptr;
  g_variant_get(owner->get(), "(&s)", &unique);
  return unique ? unique : "";
}

std::string started_name_owner(GDBusConnection* bus, const char* name) {
  auto owner = name_owner(bus, name);
  if (!owner.empty()) return owner;
  (void)call(bus, {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"},
             "StartServiceByName", g_variant_new("(su)", name, 0u), "(u)", 25000);
  return name_owner(bus, name);
}

}  // namespace platform::wayland
