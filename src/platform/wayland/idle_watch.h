#pragma once
// Idle time from the compositor's idle notifications: ext-idle-notify-v1 where offered, else
// KDE's org_kde_kwin_idle (wlroots 0.15, sway 1.7). Backend-internal.
#include <chrono>
#include <memory>
#include <mutex>

#include "platform/threshold_idle.h"
#include "platform/wayland/wayland_session.h"

struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace platform::wayland {

class IdleWatch {
 public:
  // Null when the compositor offers neither protocol or no seat.
  static std::unique_ptr<IdleWatch> create(const WaylandSession& session);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

  // Registered with the compositor: short, so that the per-second value starts early.
  static constexpr std::chrono::milliseconds kThreshold{1000};

  double seconds() const;
  const char* protocol() const { return ext_notifier_ ? "ext-idle-notify-v1" : "org_kde_kwin_idle"; }

  // Listener entry points.
  void idled();
  void resumed();

 private:
  IdleWatch() = default;

  mutable std::mutex mutex_;
  ThresholdIdle state_{kThreshold};
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* ext_notifier_ = nullptr;
  ext_idle_notification_v1* ext_notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
};

}  // namespace platform::wayland
