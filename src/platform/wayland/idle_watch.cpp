#include "platform/wayland/idle_watch.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace platform::wayland {
namespace {

IdleWatch& watch(void* data) {
  return *static_cast<IdleWatch*>(data);
}

constexpr ext_idle_notification_v1_listener kExtListener{
    [](void* data, ext_idle_notification_v1*) { watch(data).idled(); },
    [](void* data, ext_idle_notification_v1*) { watch(data).resumed(); }};

constexpr org_kde_kwin_idle_timeout_listener kKdeListener{
    [](void* data, org_kde_kwin_idle_timeout*) { watch(data).idled(); },
    [](void* data, org_kde_kwin_idle_timeout*) { watch(data).resumed(); }};

constexpr auto kThresholdMs = static_cast<std::uint32_t>(IdleWatch::kThreshold.count());

}  // namespace

std::unique_ptr<IdleWatch> IdleWatch::create(const WaylandSession& session) {
  std::unique_ptr<IdleWatch> idle(new IdleWatch);
  idle->seat_ = static_cast<wl_seat*>(session.bind(wl_seat_interface, 1));
  if (!idle->seat_) return nullptr;
  idle->ext_notifier_ = static_cast<ext_idle_notifier_v1*>(session.bind(ext_idle_notifier_v1_interface, 1));
  if (idle->ext_notifier_) {
    idle->ext_notification_ =
        ext_idle_notifier_v1_get_idle_notification(idle->ext_notifier_, kThresholdMs, idle->seat_);
    ext_idle_notification_v1_add_listener(idle->ext_notification_, &kExtListener, idle.get());
    return idle;
  }
  idle->kde_idle_ = static_cast<org_kde_kwin_idle*>(session.bind(org_kde_kwin_idle_interface, 1));
  if (!idle->kde_idle_) return nullptr;
  idle->kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(idle->kde_idle_, idle->seat_, kThresholdMs);
  org_kde_kwin_idle_timeout_add_listener(idle->kde_timeout_, &kKdeListener, idle.get());
  return idle;
}

double IdleWatch::seconds() const {
  std::lock_guard lock(mutex_);
  return state_.idle_seconds(ThresholdIdle::Clock::now());
}

void IdleWatch::idled() {
  std::lock_guard lock(mutex_);
  state_.idled(ThresholdIdle::Clock::now());
}

void IdleWatch::resumed() {
  std::lock_guard lock(mutex_);
  state_.resumed();
}

IdleWatch::~IdleWatch() {
  if (ext_notification_) ext_idle_notification_v1_destroy(ext_notification_);
  if (ext_notifier_) ext_idle_notifier_v1_destroy(ext_notifier_);
  if (kde_timeout_) org_kde_kwin_idle_timeout_release(kde_timeout_);
  if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
  if (seat_) wl_seat_destroy(seat_);
}

}  // namespace platform::wayland
