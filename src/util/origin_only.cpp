#include "util/origin_only.h"

#include "util/url.h"

namespace util {

std::optional<std::string> origin_only(std::string_view url) {
  auto parsed = util::parse_url(url);
  if (!parsed) return std::nullopt;
  if ((parsed->scheme != "http" && parsed->scheme != "https") || !parsed->has_host()) return std::nullopt;
  std::string origin = parsed->scheme + "://" + parsed->host;
  if (parsed->port) origin += ":" + std::to_string(*parsed->port);
  return origin;
}

}  // namespace util
