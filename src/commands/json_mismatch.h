#pragma once
// Describes why a JSON value does not fit an expected type, in the JSON reader's usual words:
// "invalid type: string \"x\", expected i64", "invalid value: integer `-1`, expected u32".
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace commands {

// How the value itself reads in a mismatch: `string "x"`, "integer `5`", "null", "map", ...
std::string describe_unexpected(const nlohmann::ordered_json& value);
std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected);

// Each reader answers nullopt when the value fits (and sets `out`), else the mismatch text.
std::optional<std::string> read_string(const nlohmann::ordered_json& value, std::string& out);
std::optional<std::string> read_i64(const nlohmann::ordered_json& value, std::int64_t& out);
std::optional<std::string> read_u32(const nlohmann::ordered_json& value, std::uint32_t& out);
std::optional<std::string> read_bool(const nlohmann::ordered_json& value, bool& out);

}  // namespace commands
