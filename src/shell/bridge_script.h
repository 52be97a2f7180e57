#pragma once
// The page side of the command bridge, injected into the top frame of every load.
#include <string>

namespace shell {

// The script with this load's secret and reply key baked in (hex digits). It publishes
// window.__ORVALUNE__ (invoke, listen) for the page and window.__ORVALUNE_NATIVE__ (reply, part,
// end, event) for the process; answers count only with the reply key (see reply_script.h).
std::string bridge_script(const std::string& secret, const std::string& reply_key);

}  // namespace shell
