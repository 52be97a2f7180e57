#pragma once
// Blocking D-Bus method calls on a connection, with the error as text. Only for src/platform/
// backend folders: it includes GLib.
#include <gio/gio.h>

#include <string>

#include "platform/wayland/gio_ptr.h"
#include "util/result.h"

namespace platform::wayland {

struct BusAddress {
  const char* name;
  const char* path;
  const char* interface;
};

// Calls `method` with `args` (floating references are taken) and checks the reply against
// `reply_type` ("(a{sv})"); an error text "<method>: <reason>" otherwise.
util::Result<VariantPtr> call(GDBusConnection* bus, const BusAddress& to, const char* method, GVariant* args,
                              const char* reply_type, int timeout_ms = 2000);

// The unique name owning `name`, or empty when nobody owns it.
std::string name_owner(GDBusConnection* bus, const char* name);

// The owner of `name`, started by the bus when a service file names it (portals start on demand).
std::string started_name_owner(GDBusConnection* bus, const char* name);

}  // namespace platform::wayland
