#include "server/http_request.h"
#include "util/hex_digit.h"
#include "util/trim_blanks.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

constexpr int kBadRequest = 400;
constexpr int kHeadTooLarge = 431;
constexpr int kVersionNotSupported = 505;

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// Visible characters, space, tab and bytes over 0x7f; no other control character.
bool is_field_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// "%xx" escapes decoded; a "%" without two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && util::hex_digit_value(text[i + 1]) >= 0 &&
        util::hex_digit_value(text[i + 2]) >= 0) {
      decoded.push_back(
          static_cast<char>(util::hex_digit_value(text[i + 1]) * 16 + util::hex_digit_value(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

// "METHOD /target HTTP/1.x"
std::optional<int> parse_request_line(std::string_view line, HttpRequest& request) {
  const auto first_space = line.find(' ');
  const auto last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || first_space == last_space) return kBadRequest;
  const auto method = line.substr(0, first_space);
  const auto target = line.substr(first_space + 1, last_space - first_space - 1);
  const auto version = line.substr(last_space + 1);
  if (!is_token(method) || !target.starts_with('/') ||
      target.find_first_of(" \t") != std::string_view::npos || !is_field_value(target))
    return kBadRequest;
  if (!version.starts_with("HTTP/")) return kBadRequest;
  if (version == "HTTP/1.1") {
    request.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    request.minor_version = 0;
  } else {
    return kVersionNotSupported;
  }
  request.method = method;
  request.path = percent_decoded(target.substr(0, target.find('?')));
  return std::nullopt;
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equals_ignoring_case(key, name)) return value;
  return std::nullopt;
}

std::size_t HttpRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [&](const auto& h) { return equals_ignoring_case(h.first, name); }));
}

bool HttpRequest::wants_keep_alive() const {
  const auto connection = header("Connection");
  if (minor_version == 0) return connection && equals_ignoring_case(*connection, "keep-alive");
  return !connection || !equals_ignoring_case(*connection, "close");
}

std::variant<HttpRequest, int> parse_request_head(std::string_view head) {
  if (head.size() > kMaxHeadBytes) return kHeadTooLarge;
  HttpRequest request;
  auto line_end = head.find("\r\n");
  if (auto refused = parse_request_line(head.substr(0, line_end), request)) return *refused;
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    const auto line = head.substr(0, line_end);
    // Neither folded lines nor space before the colon: both let two parsers disagree.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return kBadRequest;
    const auto value = util::trim_blanks(line.substr(colon + 1));
    if (!is_field_value(value)) return kBadRequest;
    if (request.headers.size() == kMaxHeaderCount) return kHeadTooLarge;
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
}

}  // namespace server
