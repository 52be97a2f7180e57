#include "platform/gnome/idle_monitor.h"

#include "obs/log.h"
#include "platform/wayland/bus_call.h"

namespace platform::gnome {
namespace {

constexpr const char* kMonitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

wayland::BusAddress monitor_at(const std::string& owner) {
  return {owner.c_str(), kMonitorPath, kMonitorName};
}

}  // namespace

void IdleMonitor::start(GDBusConnection* bus) {
  bus_ = bus;
  signal_id_ = g_dbus_connection_signal_subscribe(bus, nullptr, kMonitorName, "WatchFired", kMonitorPath,
                                                  nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_fired, this, nullptr);
  name_watch_ = g_bus_watch_name_on_connection(
      bus, kMonitorName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char* owner, gpointer self) {
        static_cast<IdleMonitor*>(self)->appeared(owner);
      },
      [](GDBusConnection*, const char*, gpointer self) { static_cast<IdleMonitor*>(self)->vanished(); }, this,
      nullptr);
}

void IdleMonitor::stop() {
  if (!bus_) return;
  g_bus_unwatch_name(name_watch_);
  g_dbus_connection_signal_unsubscribe(bus_, signal_id_);
  if (!owner_.empty() && idle_watch_) {
    (void)wayland::call(bus_, monitor_at(owner_), "RemoveWatch", g_variant_new("(u)", idle_watch_), "()",
                        500);
  }
  bus_ = nullptr;
}

std::optional<double> IdleMonitor::idle_seconds() const {
  std::lock_guard lock(mutex_);
  if (!present_) return std::nullopt;
  return idle_.idle_seconds(ThresholdIdle::Clock::now());
}

void IdleMonitor::appeared(const char* owner) {
  owner_ = owner;
  active_watch_ = 0;
  const auto threshold = static_cast<guint64>(idle_.threshold().count());
  auto added =
      wayland::call(bus_, monitor_at(owner_), "AddIdleWatch", g_variant_new("(t)", threshold), "(u)");
  auto now = wayland::call(bus_, monitor_at(owner_), "GetIdletime", nullptr, "(t)");
  if (!added || !now) {
    obs::log(obs::Level::warning, "tracker",
             "Mutter's idle monitor did not answer: idle time unknown (" +
                 (added ? now.error() : added.error()) + ")");
    return;
  }
  g_variant_get(added->get(), "(u)", &idle_watch_);
  guint64 idle_ms = 0;
  g_variant_get(now->get(), "(t)", &idle_ms);
  {
    std::lock_guard lock(mutex_);
    present_ = true;
    idle_.measured(ThresholdIdle::Clock::now(), std::chrono::milliseconds(idle_ms));
  }
  if (idle_ms >= threshold) watch_for_input();
}

void IdleMonitor::vanished() {
  owner_.clear();
  idle_watch_ = 0;
  active_watch_ = 0;
  std::lock_guard lock(mutex_);
  present_ = false;
  idle_.resumed();
}

void IdleMonitor::watch_for_input() {
  auto added = wayland::call(bus_, monitor_at(owner_), "AddUserActiveWatch", nullptr, "(u)");
  if (added) g_variant_get(added->get(), "(u)", &active_watch_);
}

void IdleMonitor::on_fired(GDBusConnection*, const char* sender, const char*, const char*, const char*,
                           GVariant* parameters, gpointer data) {
  auto* self = static_cast<IdleMonitor*>(data);
  if (!sender || self->owner_ != sender || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
  guint32 id = 0;
  g_variant_get(parameters, "(u)", &id);
  if (id == 0) return;
  if (id == self->idle_watch_) {
    {
      std::lock_guard lock(self->mutex_);
      self->idle_.idled(ThresholdIdle::Clock::now());
    }
    self->watch_for_input();
  } else if (id == self->active_watch_) {
    self->active_watch_ = 0;  // a user-active watch fires once
    std::lock_guard lock(self->mutex_);
    self->idle_.resumed();
  }
}

}  // namespace platform::gnome
