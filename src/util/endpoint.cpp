#include "util/endpoint.h"

#include <cstdlib>

#include "build_config.h"
#include "util/url.h"
#include "util/utf8.h"

namespace util {

std::string backend_base_url() {
  const char* value = std::getenv("KORVANE_BACKEND_URL");
  if (value && *value && util::is_valid_utf8(value)) return value;
  return build_config::kDefaultBackendUrl;
}

std::string_view without_trailing_slashes(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  return url;
}

bool hosted_backend() {
  return without_trailing_slashes(backend_base_url()) == build_config::kProductionBackendUrl;
}

std::string_view browser_environment(std::string_view url) {
  auto trimmed = without_trailing_slashes(url);
  if (trimmed == build_config::kStagingBackendUrl) return "staging";
  if (trimmed == build_config::kProductionBackendUrl) return "production";
  auto parsed = util::parse_url(trimmed);
  if (!parsed) return "self-hosted";
  const auto& host = parsed->host;
  if (parsed->has_host() && (host == "localhost" || host == "127.0.0.1" || host == "[::1]")) return "local";
  return "self-hosted";
}

}  // namespace util
