#include "platform/kde/session_bus.h"

#include "obs/log.h"

namespace platform::kde {

std::unique_ptr<SessionBus> SessionBus::connect() {
  ErrorHolder failure;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &failure.error);
  if (!address) {
    obs::log(obs::Level::warning, "kde", "no session bus: " + failure.text());
    return nullptr;
  }
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &failure.error);
  g_main_context_pop_thread_default(context);
  g_free(address);
  if (!connection) {
    obs::log(obs::Level::warning, "kde", "could not connect to the session bus: " + failure.text());
    g_main_context_unref(context);
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  return std::unique_ptr<SessionBus>(new SessionBus(context, connection));
}

SessionBus::SessionBus(GMainContext* context, GDBusConnection* connection)
    : context_(context), connection_(connection) {}

void SessionBus::start() {
  thread_ = std::jthread([this] {
    g_main_context_push_thread_default(context_);
    while (!stopping_) g_main_context_iteration(context_, TRUE);
    g_main_context_pop_thread_default(context_);
  });
}

SessionBus::~SessionBus() {
  stop();
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  // Callbacks still queued for the context (a name watch's last word) run here, on no thread.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_unref(context_);
}

void SessionBus::register_here(const std::function<void()>& setup) {
  g_main_context_push_thread_default(context_);
  setup();
  g_main_context_pop_thread_default(context_);
}

void SessionBus::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  g_main_context_wakeup(context_);
  thread_.join();
}

}  // namespace platform::kde
