#pragma once
// The error-reporting address (DSN): "<scheme>://<public key>@<host>[:port][/path]/<project id>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace obs {

struct Dsn {
  std::string text;  // as given
  std::string scheme;
  std::string public_key;
  std::string host;  // as the URL parser gives it ("[::1]" for IPv6)
  std::optional<std::uint16_t> port;
  std::string path_prefix;  // the path before the project id, without trailing "/"
  std::string project_id;

  // "<scheme>://<host>[:port]<prefix>/api/<project id>/envelope/"
  std::string envelope_url() const;
  // The value of the "X-Sentry-Auth" header.
  std::string auth_header() const;
};

util::Result<Dsn> parse_dsn(std::string_view text);

// "KORVANE_SENTRY_DSN" when set, valid UTF-8 and not empty; else the built-in address.
std::string configured_dsn();

}  // namespace obs
