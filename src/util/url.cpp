#include "util/url.h"
#include "util/hex_digit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace util {
namespace {

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// Leading and trailing C0 controls and spaces are dropped, tabs and line breaks removed anywhere.
std::string clean_input(std::string_view text) {
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// One IPv4 part: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> parse_ipv4_part(std::string_view part) {
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16, part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8, part.remove_prefix(1);
  }
  if (part.empty()) return base == 16 ? std::optional<std::uint64_t>(0) : std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = hex_digit_value(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return value;
}

bool ends_in_number(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  auto last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
  if (last.empty()) return false;
  if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return parse_ipv4_part(last).has_value() && last.size() >= 2 && last[0] == '0' &&
         (last[1] == 'x' || last[1] == 'X');
}

Result<std::uint32_t> parse_ipv4(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::vector<std::uint64_t> parts;
  std::size_t start = 0;
  for (;;) {
    auto dot = host.find('.', start);
    auto part = parse_ipv4_part(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (!part) return err("invalid IPv4 address");
    parts.push_back(*part);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 4) return err("invalid IPv4 address");
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i] > 255) return err("invalid IPv4 address");
  if (parts.back() >= (1ull << (8 * (5 - parts.size())))) return err("invalid IPv4 address");
  std::uint64_t address = parts.back();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) address += parts[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string ipv4_text(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

Status parse_host(std::string_view input, bool special, Url& url) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return err("invalid IPv6 address");
    std::string inner(input.substr(1, input.size() - 2));
    std::array<unsigned char, 16> bytes{};
    char text[INET6_ADDRSTRLEN];
    if (::inet_pton(AF_INET6, inner.c_str(), bytes.data()) != 1 ||
        !::inet_ntop(AF_INET6, bytes.data(), text, sizeof text))
      return err("invalid IPv6 address");
    url.host_kind = Url::HostKind::ipv6;
    url.host = std::string("[") + text + "]";
    return {};
  }
  std::string host = special ? percent_decode(input) : std::string(input);
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  for (char c : host) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F ||
        (kForbidden.find(c) != std::string_view::npos && !(c == '%' && !special)))
      return err("invalid host");
  }
  if (!special) {
    url.host_kind = host.empty() ? Url::HostKind::none : Url::HostKind::domain;
    url.host = host;
    return {};
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  if (ends_in_number(host)) {
    auto address = parse_ipv4(host);
    if (!address) return std::move(address).take_error();
    url.host_kind = Url::HostKind::ipv4;
    url.ipv4 = *address;
    url.host = ipv4_text(*address);
    return {};
  }
  url.host_kind = Url::HostKind::domain;
  url.host = host;
  return {};
}

Status parse_authority(std::string_view authority, bool special, Url& url) {
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    auto user_info = authority.substr(0, at);
    auto colon = user_info.find(':');
    url.username = std::string(user_info.substr(0, colon));
    if (colon != std::string_view::npos) url.password = std::string(user_info.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }
  auto bracket = authority.rfind(']');
  auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    auto port_text = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (!port_text.empty()) {
      std::uint32_t port = 0;
      for (char c : port_text) {
        if (c < '0' || c > '9') return err("invalid port");
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        if (port > 65535) return err("invalid port");
      }
      if (default_port(url.scheme) != port) url.port = static_cast<std::uint16_t>(port);
    }
  }
  if (authority.empty()) {
    if (special && url.scheme != "file") return err("empty host");
    if (!url.username.empty() || !url.password.empty() || url.port) return err("empty host");
    return {};
  }
  return parse_host(authority, special, url);
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<std::uint16_t> Url::port_or_default() const {
  return port ? port : default_port(scheme);
}

Result<Url> parse_url(std::string_view text) {
  std::string input = clean_input(text);
  std::string_view rest = input;
  auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(rest[0])))
    return err("relative URL without a base");
  Url url;
  for (char c : rest.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return err("relative URL without a base");
    url.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  rest.remove_prefix(colon + 1);
  bool special = is_special(url.scheme);

  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  bool has_authority = special || rest.starts_with("//");
  if (has_authority) {
    auto slashes = special ? rest.find_first_not_of("/\\") : 2;
    rest.remove_prefix(std::min(slashes, rest.size()));
    auto end = rest.find_first_of(special ? "/\\" : "/");
    auto status = parse_authority(rest.substr(0, end), special, url);
    if (!status) return std::move(status).take_error();
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  url.path = std::string(rest);
  if (special) {
    std::replace(url.path.begin(), url.path.end(), '\\', '/');
    if (url.path.empty()) url.path = "/";
  }
  return url;
}

std::string Url::str() const {
  std::string out = scheme + ":";
  if (has_host() || scheme == "file") {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

}  // namespace util
