#pragma once
// One product event as the analytics service takes it: a JSON object whose keys (camelCase, the
// service's own) come out in alphabetical order, in requests and in queue files alike.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace analytics {

// eventName, props (only when given), sessionId, systemProps and the current time as timestamp.
nlohmann::json build_event(std::string_view name, std::string_view locale, std::string_view session_id,
                           const std::optional<nlohmann::json>& props);

// The operating system's release as dotted numbers ("6.1.0"), "unknown" when it cannot be read.
std::string os_version();

}  // namespace analytics
