#include "commands/json_mismatch.h"

#include <fmt/format.h>

#include <limits>

namespace commands {
namespace {

std::string float_text(double number) {
  std::string text = fmt::format("{}", number);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_unexpected(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
      return fmt::format("string {}", value.dump());
    case nlohmann::ordered_json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case nlohmann::ordered_json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case nlohmann::ordered_json::value_t::number_float:
      return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case nlohmann::ordered_json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::ordered_json::value_t::null:
      return "null";
    case nlohmann::ordered_json::value_t::object:
      return "map";
    case nlohmann::ordered_json::value_t::array:
      return "sequence";
    default:
      return "bytes";
  }
}

std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), expected);
}

std::optional<std::string> read_string(const nlohmann::ordered_json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get<std::string>();
  return std::nullopt;
}

std::optional<std::string> read_i64(const nlohmann::ordered_json& value, std::int64_t& out) {
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fmt::format("invalid value: integer `{}`, expected i64", number);
    }
    out = static_cast<std::int64_t>(number);
    return std::nullopt;
  }
  if (!value.is_number_integer()) return invalid_type(value, "i64");
  out = value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::string> read_u32(const nlohmann::ordered_json& value, std::uint32_t& out) {
  if (!value.is_number_integer()) return invalid_type(value, "u32");
  bool in_range = value.is_number_unsigned()
                      ? value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                      : value.get<std::int64_t>() >= 0 &&
                            value.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!in_range) return fmt::format("invalid value: {}, expected u32", describe_unexpected(value));
  out = static_cast<std::uint32_t>(value.get<std::uint64_t>());
  return std::nullopt;
}

std::optional<std::string> read_bool(const nlohmann::ordered_json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return std::nullopt;
}

}  // namespace commands
