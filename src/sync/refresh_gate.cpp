#include "sync/refresh_gate.h"

#include <map>

namespace syncing {

std::shared_ptr<std::mutex> refresh_lock_for(const auth::AuthState& auth) {
  static std::mutex registry_mutex;
  static std::map<const auth::AuthState*, std::weak_ptr<std::mutex>> registry;
  std::lock_guard lock(registry_mutex);
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  auto& slot = registry[&auth];
  auto shared = slot.lock();
  if (!shared) {
    shared = std::make_shared<std::mutex>();
    slot = shared;
  }
  return shared;
}

}  // namespace syncing
