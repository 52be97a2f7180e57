#pragma once
// One HTTP/1.x request as the loopback server reads it: the head parsed from its text, and the
// body once read. Header names compare without regard to case.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace server {

// Caps of a request head: past them the head is refused with 431.
inline constexpr std::size_t kMaxHeadBytes = 32 * 1024;
inline constexpr std::size_t kMaxHeaderCount = 100;

struct HttpRequest {
  std::string method;
  std::string path;  // percent-decoded, without the query
  int minor_version = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed
  std::string body;

  // The first value of the header `name`.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
  // The client asks to keep the connection (HTTP/1.1 unless "close", HTTP/1.0 only with "keep-alive").
  bool wants_keep_alive() const;
};

// Parses a head: the request line and the header lines separated by CRLF, without the CRLF CRLF
// that closes the head. A malformed head answers 400, one over the caps 431, a version
// other than 1.0 or 1.1 505.
std::variant<HttpRequest, int> parse_request_head(std::string_view head);

bool equals_ignoring_case(std::string_view a, std::string_view b);

}  // namespace server
