#include "settings/launch_at_login.h"

#include "obs/log.h"

namespace settings {

void apply_autostart(const platform::Autostart& autostart, bool enable) {
  auto status = enable ? autostart.enable() : autostart.disable();
  if (!status)
    obs::log(obs::Level::warning, "autostart",
             std::string(enable ? "enable" : "disable") + " failed: " + status.error());
}

}  // namespace settings
