#pragma once
// Where events for the interface go ("app-focused", "tracking-state", "tray-task",
// "capture-policy-updated"). The shell implements it; emitting never blocks on the page.
#include <string_view>

#include <nlohmann/json.hpp>

namespace util {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view name, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace util
