#include "server/json_body.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool is_json_content_type(const std::optional<std::string>& content_type) {
  if (!content_type) return false;
  const std::string essence =
      lower(trim_blanks(std::string_view(*content_type).substr(0, content_type->find(';'))));
  const auto slash = essence.find('/');
  if (slash == std::string::npos || essence.substr(0, slash) != "application") return false;
  const std::string_view subtype = std::string_view(essence).substr(slash + 1);
  return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

BodyRefusal unsupported_media_type() {
  return {415, "Expected request with `Content-Type: application/json`"};
}

BodyRefusal body_too_large() {
  return {413, "Failed to buffer the request body: length limit exceeded"};
}

std::optional<BodyRefusal> check_json_syntax(std::string_view body) {
  util::json::Reader reader(body);
  try {
    reader.skip_value();
    reader.finish();
    return std::nullopt;
  } catch (const util::json::DecodeFailure& failure) {
    return BodyRefusal{400, "Failed to parse the request body as JSON: " + failure.error().text()};
  }
}

}  // namespace server
