#include "util/record_codec.h"

#include <fmt/format.h>

#include "util/utf8.h"

namespace util::record::detail {

// Escapes as JSON requires; a byte that is not well-formed UTF-8 is written as U+FFFD so that
// the output is always valid JSON.
void write_string(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else if (const std::size_t length = util::utf8_sequence_length(text)) {
          out += text.substr(0, length);
          text.remove_prefix(length);
          continue;
        } else {
          out += "\xef\xbf\xbd";
        }
    }
    text.remove_prefix(1);
  }
  out += '"';
}

void write_double(std::string& out, double value) {
  out += json::format_double(value);
}

}  // namespace util::record::detail
