#pragma once
// Describes why a JSON value does not fit an expected type, in the JSON reader's usual words:
// "invalid type: string \"x\", expected i64", "invalid value: integer `-1`, expected u32".
// Works on both nlohmann JSON flavours (sorted and ordered objects).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/json_reader.h"

namespace util {

// How the value itself reads in a mismatch: `string "x"`, "integer `5`", "null", "map", ...
template <class Json>
std::string describe_unexpected(const Json& value) {
  using Type = typename Json::value_t;
  switch (value.type()) {
    case Type::string:
      return fmt::format("string {}", value.dump());
    case Type::number_integer:
    case Type::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case Type::number_float:
      return fmt::format("floating point `{}`", json::format_double(value.template get<double>()));
    case Type::boolean:
      return fmt::format("boolean `{}`", value.dump());
    case Type::null:
      return "null";
    case Type::object:
      return "map";
    case Type::array:
      return "sequence";
    default:
      return "bytes";
  }
}

template <class Json>
std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), expected);
}

// Each reader answers nullopt when the value fits (and sets `out`), else the mismatch text.
std::optional<std::string> read_string(const nlohmann::ordered_json& value, std::string& out);
std::optional<std::string> read_i64(const nlohmann::ordered_json& value, std::int64_t& out);
std::optional<std::string> read_u32(const nlohmann::ordered_json& value, std::uint32_t& out);
std::optional<std::string> read_bool(const nlohmann::ordered_json& value, bool& out);

}  // namespace util
