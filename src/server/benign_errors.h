#pragma once
// Errors of the browser extension that are expected in normal use and never reported.
#include <string_view>

namespace server {

// True when the message contains one of the known harmless texts (case-sensitive).
bool is_benign_extension_error(std::string_view message);

}  // namespace server
