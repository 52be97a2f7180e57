#pragma once
// The product events the application may report; any other name is dropped unseen.
#include <string_view>

namespace analytics {

// Exact, case-sensitive match against the allowed event names.
bool is_allowed_event(std::string_view name);

}  // namespace analytics
