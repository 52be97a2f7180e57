#pragma once
// The checks a request meets before any route works on it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The two headers the POST routes look at (names are matched case-insensitively by the caller).
struct RequestHeaders {
  std::optional<std::string> token;   // "x-korvane-token"
  std::optional<std::string> origin;  // "Origin"
};

// Space to "~", or tab.
bool is_visible_ascii(std::string_view text);

// An Origin a web page sends ("http://..." or "https://..."); an extension page's or "null" is not.
bool is_web_page_origin(const std::optional<std::string>& origin);

// The Host of a request made to this server by its own loopback name. Any other name means a web
// page reached 127.0.0.1 through a name it controls (DNS rebinding).
bool is_loopback_host(std::string_view host, std::uint16_t port);

// The check of both POST routes: nullopt to go on, else the status to answer with (401 for a
// missing or wrong token, checked first; 403 for a web page's Origin).
std::optional<int> check_request(const RequestHeaders& headers, std::string_view token);

}  // namespace server
