#include "obs/event.h"

#include "build_config.h"

namespace obs {

const char* level_name(Level level) {
  switch (level) {
    case Level::info:
      return "info";
    case Level::warning:
      return "warning";
    case Level::error:
      return "error";
  }
  return "error";
}

nlohmann::json to_json(const Event& event) {
  nlohmann::json out = {
      {"event_id", event.event_id},
      {"timestamp", event.timestamp},
      {"platform", "native"},
      {"level", event.level},
      {"release", event.release},
      {"environment", event.environment},
      {"sdk", {{"name", "korvane-native"}, {"version", build_config::kAppVersion}}},
  };
  if (!event.message.empty()) out["message"] = {{"formatted", event.message}};
  if (event.exception)
    out["exception"] = {{"values", {{{"type", event.exception->type}, {"value", event.exception->value}}}}};
  if (!event.tags.empty()) out["tags"] = event.tags;
  if (!event.extras.empty()) {
    nlohmann::json extra = nlohmann::json::object();
    for (const auto& [key, value] : event.extras) extra[key] = value;
    out["extra"] = std::move(extra);
  }
  if (!event.breadcrumbs.empty()) {
    nlohmann::json values = nlohmann::json::array();
    for (const auto& crumb : event.breadcrumbs)
      values.push_back({{"type", crumb.type},
                        {"category", crumb.category},
                        {"level", crumb.level},
                        {"timestamp", crumb.timestamp}});
    out["breadcrumbs"] = {{"values", std::move(values)}};
  }
  if (event.user) out["user"] = *event.user;
  if (event.request) out["request"] = *event.request;
  return out;
}

}  // namespace obs
