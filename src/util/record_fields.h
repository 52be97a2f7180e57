#pragma once
// The fields of a plain record, declared once, in order: a key and a member each, with flags.
//
//   struct KeystrokeBucket {
//     std::int64_t ts_bucket = 0;
//     std::int64_t count = 0;
//     static constexpr auto record_fields() {
//       using util::record::field;
//       return std::tuple{field("ts_bucket", &KeystrokeBucket::ts_bucket),
//                         field("count", &KeystrokeBucket::count)};
//     }
//   };
//
// The record codec (util/record_codec.h) reads and writes JSON by this list; the capture store
// reads its rows and the exports write them by it. Light on purpose: row headers include it.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

namespace util::record {

// Field flags, read by the JSON codec.
enum : unsigned {
  kRequired = 0,
  // A missing key (or a short array) leaves the member at its declared default.
  kDefault = 1u << 0,
  // An empty std::optional is left out of the written object instead of written as null.
  kOmitWhenAbsent = 1u << 1,
};

template <class Owner, class Member>
struct Field {
  std::string_view key;
  Member Owner::*member;
  unsigned flags;
};

template <class Owner, class Member>
constexpr Field<Owner, Member> field(std::string_view key, Member Owner::*member,
                                     unsigned flags = kRequired) {
  return {key, member, flags};
}

template <class T>
concept HasFields = requires {
  T::record_fields();
};

// Calls fn(field, index) for each field of a record, in order.
template <class Fields, class Fn>
void for_each_field(const Fields& fields, Fn&& fn) {
  std::size_t index = 0;
  std::apply([&](const auto&... f) { (fn(f, index++), ...); }, fields);
}

}  // namespace util::record
