#include "platform/refusal_log.h"

#include "obs/log.h"

namespace platform {

void RefusalLog::refused(std::string_view target, const std::string& cause) {
  {
    std::lock_guard lock(mutex_);
    if (!said_.insert(cause).second) return;
  }
  obs::log(obs::Level::info, target,
           "privacy mode took no window shot: " + cause + " (said once until a shot is kept)");
}

void RefusalLog::kept() {
  std::lock_guard lock(mutex_);
  said_.clear();
}

}  // namespace platform
