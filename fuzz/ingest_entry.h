#pragma once
// One fuzzing step for the bodies of the loopback server's POST routes, shared by the libFuzzer
// target and the unit test that replays the seed corpus. The input is read as a visit and as an
// error report; a refusal must carry one of the body statuses and a text, an acceptance must come
// from valid JSON and write back to a record that reads the same, and the domain-only form of an
// accepted URL must be an origin that reduces to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/benign_errors.h"
#include "server/extension_bodies.h"
#include "server/json_body.h"
#include "util/origin_only.h"
#include "util/record_codec.h"

namespace fuzz {

template <class T>
bool body_holds(std::string_view text, const T*& accepted, std::variant<T, server::BodyRefusal>& parsed) {
  parsed = server::read_json_body<T>(std::string("application/json"), text);
  if (const auto* refusal = std::get_if<server::BodyRefusal>(&parsed)) {
    const bool syntax = !server::check_json_syntax(text).has_value();
    return !refusal->text.empty() && (refusal->status == (syntax ? 422 : 400) || refusal->status == 413);
  }
  accepted = &std::get<T>(parsed);
  if (!nlohmann::json::accept(text.begin(), text.end())) return false;
  const std::string written = util::record::encode(*accepted);
  T again{};
  return !util::record::decode_into(written, again) && util::record::encode(again) == written;
}

inline bool origin_holds(std::string_view url) {
  const auto origin = util::origin_only(url);
  if (!origin) return true;
  const bool web = origin->starts_with("http://") || origin->starts_with("https://");
  return web && util::origin_only(*origin) == origin;
}

// False when body parsing broke one of its promises on this input.
inline bool ingest_body_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const server::VisitIn* visit = nullptr;
  std::variant<server::VisitIn, server::BodyRefusal> visit_parsed;
  if (!body_holds(text, visit, visit_parsed)) return false;
  if (visit && !origin_holds(visit->url)) return false;
  const server::ErrorIn* error = nullptr;
  std::variant<server::ErrorIn, server::BodyRefusal> error_parsed;
  if (!body_holds(text, error, error_parsed)) return false;
  if (error) (void)server::is_benign_extension_error(error->message);
  // The raw input as a URL, too: the extension may send any text there.
  return origin_holds(text);
}

}  // namespace fuzz
