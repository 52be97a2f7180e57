#pragma once
// The JSON bodies the browser extension posts: one visit to "/ingest", one error to
// "/report-error". Read by the record codec: unknown keys skipped, a repeated key refused, also
// accepted as an array of the values in field order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "util/record_codec.h"

namespace server {

struct VisitIn {
  std::string url;
  std::optional<std::string> page_title;
  std::int64_t ts = 0;
  std::optional<std::string> browser;
  std::int64_t duration_s = 0;

  static constexpr std::string_view record_name = "VisitIn";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("url", &VisitIn::url), field("page_title", &VisitIn::page_title),
                      field("ts", &VisitIn::ts), field("browser", &VisitIn::browser),
                      field("duration_s", &VisitIn::duration_s)};
  }
};

struct ErrorIn {
  std::string message;
  std::optional<std::string> stack;
  std::optional<std::string> context;
  std::optional<std::string> url;

  static constexpr std::string_view record_name = "ErrorIn";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("message", &ErrorIn::message), field("stack", &ErrorIn::stack),
                      field("context", &ErrorIn::context), field("url", &ErrorIn::url)};
  }
};

}  // namespace server
