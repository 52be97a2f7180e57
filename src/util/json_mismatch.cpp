#include "util/json_mismatch.h"

#include <limits>

namespace util {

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

}  // namespace util
