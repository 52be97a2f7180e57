#include "analytics/event.h"

#include <sys/utsname.h>

#include <chrono>
#include <string>

#include "analytics/rfc3339.h"
#include "build_config.h"

namespace analytics {
namespace {

// This build runs on Linux: the service groups events by the system they really came from.
constexpr const char* kOsName = "Linux";

nlohmann::json system_props(std::string_view locale) {
  static const std::string version = os_version();
  return {
      {"appVersion", build_config::kAppVersion},
      {"isDebug", false},
      {"locale", locale},
      {"osName", kOsName},
      {"osVersion", version},
      {"sdkVersion", build_config::kAnalyticsSdkVersion},
  };
}

}  // namespace

std::string os_version() {
  utsname names{};
  if (::uname(&names) != 0) return "unknown";
  // The kernel release leads with its dotted numbers ("6.1.0-18-amd64"); keep just those.
  const std::string_view release = names.release;
  auto end = release.find_first_not_of("0123456789.");
  auto numbers = release.substr(0, end);
  while (!numbers.empty() && numbers.back() == '.') numbers.remove_suffix(1);
  if (numbers.empty() || numbers.front() == '.') return "unknown";
  return std::string(numbers);
}

nlohmann::json build_event(std::string_view name, std::string_view locale, std::string_view session_id,
                           const std::optional<nlohmann::json>& props) {
  nlohmann::json event = {
      {"eventName", name},
      {"sessionId", session_id},
      {"systemProps", system_props(locale)},
      {"timestamp", rfc3339_utc(std::chrono::system_clock::now())},
  };
  if (props) event["props"] = *props;
  return event;
}

}  // namespace analytics
