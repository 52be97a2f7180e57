#include "platform/wlroots/ipc_json.h"

#include <cmath>

namespace platform::wlroots {
namespace {

std::optional<double> finite(const nlohmann::ordered_json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value;
  return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

}  // namespace

std::optional<double> number_at(const nlohmann::ordered_json& node, const char* key) {
  if (!node.is_object()) return std::nullopt;
  auto it = node.find(key);
  return it == node.end() ? std::nullopt : finite(*it);
}

std::optional<bool> flag_at(const nlohmann::ordered_json& node, const char* key) {
  if (!node.is_object()) return std::nullopt;
  auto it = node.find(key);
  if (it == node.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> text_at(const nlohmann::ordered_json& node, const char* key) {
  if (!node.is_object()) return std::nullopt;
  auto it = node.find(key);
  if (it == node.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::pair<double, double>> pair_at(const nlohmann::ordered_json& node, const char* key) {
  if (!node.is_object()) return std::nullopt;
  auto it = node.find(key);
  if (it == node.end() || !it->is_array() || it->size() != 2) return std::nullopt;
  auto first = finite((*it)[0]), second = finite((*it)[1]);
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

}  // namespace platform::wlroots
