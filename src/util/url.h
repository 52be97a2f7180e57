#pragma once
// A small absolute-URL parser after the WHATWG rules that matter to us: the scheme, user info,
// host (domain names lower-cased, IPv4 in dotted form, IPv6 in brackets), port, path, query and
// fragment. Not handled: international domain names (non-ASCII hosts are kept as given) and
// dot-segment removal in paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace util {

struct Url {
  enum class HostKind { none, domain, ipv4, ipv6 };

  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::none;
  std::string host;                     // as serialised: "example.com", "127.0.0.1", "[::1]"
  std::optional<std::uint32_t> ipv4;    // the address when host_kind is ipv4
  std::optional<std::uint16_t> port;    // none when absent or the scheme's default
  std::string path;                     // "/" at least for special schemes with a host
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  bool has_host() const { return host_kind != HostKind::none; }
  // The explicit port, else the scheme's default (80 for http, 443 for https ...), else none.
  std::optional<std::uint16_t> port_or_default() const;
  std::string str() const;
};

// Parses an absolute URL; the error text says what was wrong.
Result<Url> parse_url(std::string_view text);

// The default port of a special scheme ("http" → 80), or none.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace util
