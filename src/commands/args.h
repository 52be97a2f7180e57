#pragma once
// Extraction of one command's arguments from its JSON object, with the dispatcher's error
// texts. A type T is readable when ArgReader<T> is specialised; records add their own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "util/json_mismatch.h"
#include "util/result.h"

namespace commands {

using util::invalid_type;
using util::read_bool;
using util::read_i64;
using util::read_string;
using util::read_u32;

// read(value, out) -> nullopt when the value fits, else the mismatch reason.
template <class T>
struct ArgReader;

template <>
struct ArgReader<std::string> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, std::string& out) {
    return read_string(v, out);
  }
};
template <>
struct ArgReader<std::int64_t> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, std::int64_t& out) {
    return read_i64(v, out);
  }
};
template <>
struct ArgReader<std::uint32_t> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, std::uint32_t& out) {
    return read_u32(v, out);
  }
};
template <>
struct ArgReader<bool> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, bool& out) {
    return read_bool(v, out);
  }
};
template <>
struct ArgReader<nlohmann::ordered_json> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, nlohmann::ordered_json& out) {
    out = v;
    return std::nullopt;
  }
};
template <class T>
struct ArgReader<std::vector<T>> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, std::vector<T>& out) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const auto& element : v) {
      T item{};
      if (auto reason = ArgReader<T>::read(element, item)) return reason;
      out.push_back(std::move(item));
    }
    return std::nullopt;
  }
};
template <>
struct ArgReader<std::map<std::string, std::string>> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v,
                                         std::map<std::string, std::string>& out) {
    if (!v.is_object()) return invalid_type(v, "a map");
    out.clear();
    for (const auto& [key, element] : v.items()) {
      if (auto reason = read_string(element, out[key])) return reason;
    }
    return std::nullopt;
  }
};

class Args {
 public:
  // `object` is null when the call carried raw bytes instead of a JSON object.
  Args(std::string command, const nlohmann::ordered_json* object)
      : command_(std::move(command)), object_(object) {}

  const std::string& command() const { return command_; }

  template <class T>
  util::Result<T> required(std::string_view key) const {
    const nlohmann::ordered_json* value = nullptr;
    if (auto failure = find(key, value)) return util::err(*failure);
    if (!value) return fail(key, fmt::format("command {} missing required key {}", command_, key));
    T out{};
    if (auto reason = ArgReader<T>::read(*value, out)) return fail(key, *reason);
    return out;
  }

  // Absent or null: nullopt.
  template <class T>
  util::Result<std::optional<T>> optional(std::string_view key) const {
    const nlohmann::ordered_json* value = nullptr;
    if (auto failure = find(key, value)) return util::err(*failure);
    if (!value || value->is_null()) return std::optional<T>{};
    T out{};
    if (auto reason = ArgReader<T>::read(*value, out)) return fail(key, *reason);
    return std::optional<T>(std::move(out));
  }

 private:
  // Sets `value` to the key's value or null when absent; a bytes payload fails every key.
  std::optional<std::string> find(std::string_view key, const nlohmann::ordered_json*& value) const;
  util::Error fail(std::string_view key, std::string_view reason) const;

  std::string command_;
  const nlohmann::ordered_json* object_;
};

}  // namespace commands
