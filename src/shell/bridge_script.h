#pragma once
// The page side of the command bridge, injected into the top frame of every load.
#include <string>

namespace shell {

// The script with this load's secret baked in. It publishes window.__ORVALUNE__ (invoke, listen)
// for the page and window.__ORVALUNE_NATIVE__ (reply, event) for the process.
std::string bridge_script(const std::string& secret);

}  // namespace shell
