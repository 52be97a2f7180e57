#pragma once
// Strict JSON codec for the plain records the service and the interface exchange.
//
// A record declares its fields once, in order (util/record_fields.h), and its name:
//
//   struct TokenResp {
//     std::string access_token;
//     std::string refresh_token;
//     static constexpr std::string_view record_name = "TokenResp";
//     static constexpr auto record_fields() {
//       return std::tuple{util::record::field("access_token", &TokenResp::access_token),
//                         util::record::field("refresh_token", &TokenResp::refresh_token)};
//     }
//   };
//
// Reading: an object whose keys are compared byte for byte (unknown keys skipped, a repeated key
// refused, the first missing required key named), or an array of the values in field order.
// Null is taken only by std::optional members. Writing: compact JSON, keys in field order.
// A field's declared default is the value the member holds in a value-initialised record.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_reader.h"
#include "util/record_fields.h"
#include "util/result.h"

namespace util::record {

using json::DecodeError;

template <class T>
concept Record = HasFields<T> && requires {
  { T::record_name } -> std::convertible_to<std::string_view>;
};

// A count or time that the interface shows. The page holds numbers as doubles, so only whole
// numbers within ±(2^53 − 1) keep their value; any other number the service sends (1e21, 2^60,
// 1.5) reads as unknown and is written as null, and one odd value leaves the rest of its list
// readable. A value that is not a number is refused as for any integer.
struct ShownInteger {
  static constexpr std::int64_t kLimit = (std::int64_t{1} << 53) - 1;
  std::optional<std::int64_t> value;
  bool operator==(const ShownInteger&) const = default;
};

// A JSON object read as its entries in document order; repeated names are kept, so a caller
// that must refuse them can see them.
template <class V>
using Entries = std::vector<std::pair<std::string, V>>;

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsEntries : std::false_type {};
template <class V>
struct IsEntries<std::vector<std::pair<std::string, V>>> : std::true_type {};

template <class T>
constexpr bool kInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
std::string integer_name() {
  return (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
}

// What the decoder says it expected, in the words of the service's decoder.
template <class T>
std::string make_expected_text() {
  if constexpr (std::is_same_v<T, bool>) {
    return "a boolean";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "a string";
  } else if constexpr (kInteger<T>) {
    return integer_name<T>();
  } else if constexpr (std::is_same_v<T, double>) {
    return "f64";
  } else if constexpr (std::is_same_v<T, ShownInteger>) {
    return "i64";
  } else if constexpr (IsOptional<T>::value) {
    return make_expected_text<typename T::value_type>();
  } else if constexpr (IsEntries<T>::value) {
    return "a map";
  } else if constexpr (IsVector<T>::value) {
    return "a sequence";
  } else {
    static_assert(Record<T>, "no JSON form for this type");
    return "struct " + std::string(T::record_name);
  }
}

template <class T>
const std::string& expected_text() {
  static const std::string text = make_expected_text<T>();
  return text;
}

template <class T>
void read_value(json::Reader& in, T& out);

// The array form: values by position; a short array leaves declared defaults in place.
template <Record T>
void read_positional(json::Reader& in, T& out) {
  constexpr std::size_t count = std::tuple_size_v<decltype(T::record_fields())>;
  in.begin_array(expected_text<T>());
  for_each_field(T::record_fields(), [&](const auto& fd, std::size_t index) {
    if (in.has_element()) {
      read_value(in, out.*fd.member);
    } else if (!(fd.flags & kDefault)) {
      in.end_array();  // reported after the closing bracket, as a missing key is
      in.fail("invalid length " + std::to_string(index) + ", expected " + expected_text<T>() + " with " +
              std::to_string(count) + (count == 1 ? " element" : " elements"));
    }
  });
  in.end_array();
}

// The object form: keys matched exactly, unknown ones skipped, repeats and missing keys refused.
template <Record T>
void read_keyed(json::Reader& in, T& out) {
  constexpr std::size_t count = std::tuple_size_v<decltype(T::record_fields())>;
  in.begin_object(expected_text<T>());
  std::array<bool, count> seen{};
  while (auto key = in.next_key()) {
    bool known = false;
    for_each_field(T::record_fields(), [&](const auto& fd, std::size_t index) {
      if (known || fd.key != *key) return;
      known = true;
      if (seen[index]) in.fail("duplicate field `" + *key + "`");
      seen[index] = true;
      in.read_colon();
      read_value(in, out.*fd.member);
    });
    if (!known) {
      in.read_colon();
      in.skip_value();
    }
  }
  for_each_field(T::record_fields(), [&](const auto& fd, std::size_t index) {
    using Member = std::remove_cvref_t<decltype(out.*fd.member)>;
    if (!seen[index] && !(fd.flags & kDefault) && !IsOptional<Member>::value)
      in.fail("missing field `" + std::string(fd.key) + "`");
  });
}

template <Record T>
void read_record(json::Reader& in, T& out) {
  if (in.at_array()) {
    read_positional(in, out);
  } else {
    read_keyed(in, out);
  }
}

template <class T>
void read_value(json::Reader& in, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out = in.read_bool(expected_text<T>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = in.read_string(expected_text<T>());
  } else if constexpr (kInteger<T> && std::is_signed_v<T>) {
    out = static_cast<T>(
        in.read_signed(std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), expected_text<T>()));
  } else if constexpr (kInteger<T>) {
    out = static_cast<T>(in.read_unsigned(std::numeric_limits<T>::max(), expected_text<T>()));
  } else if constexpr (std::is_same_v<T, double>) {
    out = in.read_double(expected_text<T>());
  } else if constexpr (std::is_same_v<T, ShownInteger>) {
    out.value = in.read_integer_within(ShownInteger::kLimit, expected_text<T>());
  } else if constexpr (IsOptional<T>::value) {
    if (in.take_null()) {
      out.reset();
    } else {
      read_value(in, out.emplace());
    }
  } else if constexpr (IsEntries<T>::value) {
    out.clear();
    in.begin_object(expected_text<T>());
    while (auto key = in.next_key()) {
      in.read_colon();
      read_value(in, out.emplace_back(std::move(*key), typename T::value_type::second_type{}).second);
    }
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    in.begin_array(expected_text<T>());
    while (in.has_element()) read_value(in, out.emplace_back());
    in.end_array();
  } else {
    read_record(in, out);
  }
}

void write_string(std::string& out, std::string_view text);
void write_double(std::string& out, double value);

template <class T>
void write_value(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    write_string(out, value);
  } else if constexpr (kInteger<T>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, double>) {
    write_double(out, value);
  } else if constexpr (std::is_same_v<T, ShownInteger>) {
    out += value.value ? std::to_string(*value.value) : "null";
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      write_value(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (IsEntries<T>::value) {
    out += '{';
    for (const auto& [key, item] : value) {
      if (out.back() != '{') out += ',';
      write_string(out, key);
      out += ':';
      write_value(out, item);
    }
    out += '}';
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    for (const auto& item : value) {
      if (out.back() != '[') out += ',';
      write_value(out, item);
    }
    out += ']';
  } else {
    static_assert(Record<T>, "no JSON form for this type");
    out += '{';
    for_each_field(T::record_fields(), [&](const auto& fd, std::size_t) {
      const auto& member = value.*fd.member;
      if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
        if ((fd.flags & kOmitWhenAbsent) && !member) return;
      }
      if (out.back() != '{') out += ',';
      write_string(out, fd.key);
      out += ':';
      write_value(out, member);
    });
    out += '}';
  }
}

}  // namespace detail

// Reads `text` as one T followed by nothing but white space. On failure `out` may hold part of
// the input and must be dropped.
template <class T>
std::optional<DecodeError> decode_into(std::string_view text, T& out) {
  json::Reader in(text);
  try {
    detail::read_value(in, out);
    in.finish();
    return std::nullopt;
  } catch (const json::DecodeFailure& failure) {
    return failure.error();
  }
}

// Reads `text` as one T; the error is the decoder's text with its position.
template <class T>
util::Result<T> decode(std::string_view text) {
  T value{};
  if (auto error = decode_into(text, value)) return util::err(error->text());
  return value;
}

// Reads an already parsed JSON value (an IPC argument) by the same rules.
template <class T, class Json>
util::Result<T> decode_json_value(const Json& value) {
  return decode<T>(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Compact JSON of a record, list, text or number.
template <class T>
std::string encode(const T& value) {
  std::string out;
  detail::write_value(out, value);
  return out;
}

// The same JSON as a value, for callers that embed it in a larger answer.
template <class T>
nlohmann::ordered_json to_json(const T& value) {
  return nlohmann::ordered_json::parse(encode(value));
}

}  // namespace util::record
