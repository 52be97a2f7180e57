#pragma once
// Reading the compositors' IPC answers: a missing field or one of the wrong type is none, never an
// exception. Backend-internal.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::wlroots {

// A finite number.
std::optional<double> number_at(const nlohmann::ordered_json& node, const char* key);
std::optional<bool> flag_at(const nlohmann::ordered_json& node, const char* key);
std::optional<std::string> text_at(const nlohmann::ordered_json& node, const char* key);
// A pair of finite numbers written as a two-element array ("at": [x, y]).
std::optional<std::pair<double, double>> pair_at(const nlohmann::ordered_json& node, const char* key);

}  // namespace platform::wlroots
