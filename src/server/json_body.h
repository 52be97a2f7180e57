#pragma once
// Reading a POST body as one JSON record, with the statuses and texts the extension sees:
// 415 for a Content-Type that is not JSON, 413 over the size limit, 400 for text that is not
// JSON, 422 for JSON of the wrong shape.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "util/json_reader.h"
#include "util/record_codec.h"

namespace server {

inline constexpr std::size_t kMaxBodyBytes = 2 * 1024 * 1024;

struct BodyRefusal {
  int status = 0;
  std::string text;
};

// "application/json" or "application/<anything>+json", parameters allowed, any case.
bool is_json_content_type(const std::optional<std::string>& content_type);

BodyRefusal unsupported_media_type();
BodyRefusal body_too_large();

// Only the syntax: nullopt for one well-formed JSON value, else the 400 refusal.
std::optional<BodyRefusal> check_json_syntax(std::string_view body);

template <class T>
std::variant<T, BodyRefusal> read_json_body(const std::optional<std::string>& content_type,
                                            std::string_view body) {
  if (!is_json_content_type(content_type)) return unsupported_media_type();
  if (body.size() > kMaxBodyBytes) return body_too_large();
  if (auto refusal = check_json_syntax(body)) return *refusal;
  T value{};
  if (auto error = util::record::decode_into(body, value))
    return BodyRefusal{422, "Failed to deserialize the JSON body into the target type: " + error->text()};
  return value;
}

}  // namespace server
