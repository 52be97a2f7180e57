#include "obs/dsn.h"

#include <algorithm>
#include <cstdlib>

#include "build_config.h"
#include "util/url.h"
#include "util/utf8.h"

namespace obs {

util::Result<Dsn> parse_dsn(std::string_view text) {
  auto url = util::parse_url(text);
  if (!url) return util::err("invalid DSN: " + url.error());
  if (url->scheme != "http" && url->scheme != "https") return util::err("invalid DSN: unsupported scheme");
  if (url->username.empty()) return util::err("invalid DSN: missing public key");
  if (!url->has_host()) return util::err("invalid DSN: missing host");
  if (url->query || url->fragment) return util::err("invalid DSN: unexpected query or fragment");
  auto path = std::string_view(url->path);
  while (path.ends_with('/')) path.remove_suffix(1);
  auto slash = path.rfind('/');
  auto project = path.substr(slash + 1);
  if (project.empty() ||
      !std::all_of(project.begin(), project.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return util::err("invalid DSN: missing project id");
  return Dsn{.text = std::string(text),
             .scheme = url->scheme,
             .public_key = url->username,
             .host = url->host,
             .port = url->port,
             .path_prefix = std::string(path.substr(0, slash)),
             .project_id = std::string(project)};
}

std::string Dsn::envelope_url() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out + path_prefix + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header() const {
  return "Sentry sentry_version=7, sentry_key=" + public_key + ", sentry_client=korvane-native/" +
         build_config::kAppVersion;
}

std::string configured_dsn() {
  const char* value = std::getenv("KORVANE_SENTRY_DSN");
  if (value && *value && util::is_valid_utf8(value)) return value;
  return build_config::kDefaultSentryDsn;
}

}  // namespace obs
