#include "server/request_check.h"

#include <algorithm>

#include "server/token.h"

namespace server {

bool is_visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

bool is_web_page_origin(const std::optional<std::string>& origin) {
  return origin && is_visible_ascii(*origin) &&
         (origin->starts_with("http://") || origin->starts_with("https://"));
}

bool is_loopback_host(std::string_view host, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  host.remove_suffix(suffix.size());
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::optional<int> check_request(const RequestHeaders& headers, std::string_view token) {
  if (!headers.token || !is_visible_ascii(*headers.token) || !tokens_equal(*headers.token, token)) return 401;
  if (is_web_page_origin(headers.origin)) return 403;
  return std::nullopt;
}

}  // namespace server
