#include "util/uuid.h"

#include "util/crypto.h"
#include "util/hex_digit.h"

namespace util {
namespace {

Uuid with_version(Uuid::Bytes bytes, int version) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | (version << 4));
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes);
}

std::optional<Uuid> parse_simple(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  Uuid::Bytes bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    int hi = hex_digit_value(hex[2 * i]);
    int lo = hex_digit_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return Uuid(bytes);
}

std::optional<Uuid> parse_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string hex;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool dash_here = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_here != (text[i] == '-')) return std::nullopt;
    if (!dash_here) hex.push_back(text[i]);
  }
  return parse_simple(hex);
}

}  // namespace

Uuid Uuid::v4() {
  Bytes bytes{};
  random_bytes(bytes);
  return with_version(bytes, 4);
}

Uuid Uuid::v8(std::span<const std::uint8_t, 16> bytes) {
  Bytes copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  return with_version(copy, 8);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.size() > kUrn.size() && text.substr(0, kUrn.size()) == kUrn) {
    return parse_hyphenated(text.substr(kUrn.size()));
  }
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    return parse_hyphenated(text.substr(1, 36));
  }
  if (text.size() == 32) return parse_simple(text);
  return parse_hyphenated(text);
}

std::string Uuid::simple() const {
  return hex_lower(bytes_);
}

std::string Uuid::str() const {
  std::string hex = simple();
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' +
         hex.substr(20);
}

}  // namespace util
