#include "util/utf8.h"

#include <cstdint>

namespace util {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Length of the well-formed prefix of one sequence starting at `at`. A full sequence gives its
// length; an ill-formed one gives the length of its maximal subpart (at least 1) and sets `ok` false.
std::size_t scan_sequence(std::string_view s, std::size_t at, bool& ok) {
  const auto lead = static_cast<std::uint8_t>(s[at]);
  ok = false;
  std::size_t need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) {
    ok = true;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  std::size_t len = 1;
  for (std::size_t i = 0; i < need; ++i, ++len) {
    if (at + len >= s.size()) return len;
    const auto b = static_cast<std::uint8_t>(s[at + len]);
    const bool fits = i == 0 ? (b >= lo && b <= hi) : is_continuation(b);
    if (!fits) return len;
  }
  ok = true;
  return len;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    bool ok = false;
    const std::size_t len = scan_sequence(bytes, at, ok);
    if (ok)
      out.append(bytes.substr(at, len));
    else
      out.append(kReplacement);
    at += len;
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    bool ok = false;
    at += scan_sequence(text, at, ok);
    if (!ok) return false;
  }
  return true;
}

std::size_t utf8_sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  bool ok = false;
  const std::size_t length = scan_sequence(text, 0, ok);
  return ok ? length : 0;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace util
