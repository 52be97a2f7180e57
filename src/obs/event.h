#pragma once
// One error event and the breadcrumbs it carries, as the error-reporting service reads them.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "obs/log.h"

namespace obs {

// The service's level names: "info", "warning", "error", "fatal".
const char* level_name(Level level);

struct Breadcrumb {
  std::string type = "default";
  std::string category;
  std::string level;
  double timestamp = 0;  // Unix seconds
};

struct ExceptionInfo {
  std::string type;
  std::string value;
};

struct Event {
  std::string event_id;  // 32 lower-case hex digits
  double timestamp = 0;  // Unix seconds
  std::string level = "error";
  std::string message;
  std::optional<ExceptionInfo> exception;
  std::string release;
  std::string environment;
  std::map<std::string, std::string> tags;
  std::vector<std::pair<std::string, std::string>> extras;  // in the order they were set
  std::vector<Breadcrumb> breadcrumbs;
  // Personal data the filters remove before anything is sent.
  std::optional<nlohmann::json> user;
  std::optional<nlohmann::json> request;
};

nlohmann::json to_json(const Event& event);

}  // namespace obs
