#pragma once
// An HTTP/1.1 answer of the loopback server and its bytes on the wire.
#include <optional>
#include <string>

namespace server {

struct HttpResponse {
  int status = 200;
  std::string content_type;  // empty: no Content-Type
  std::string body;
  std::optional<std::string> allow;  // the Allow header of a 405
};

// Every 503 of the server is a passing state (the store cannot be written now): it says when to
// try again, so that a client keeps what it sent and sends it later.
inline constexpr int kRetryAfterSeconds = 30;

// Status line, headers and (unless `head_only`) the body. "Connection: close" when `closing`; a
// 503 carries "Retry-After".
std::string serialize(const HttpResponse& response, bool head_only, bool closing);

// The interim answer to "Expect: 100-continue".
inline constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace server
