#include "shell/reply_script.h"

#include <array>

namespace shell {
namespace {

constexpr std::string_view kNative = "window.__ORVALUNE_NATIVE__.";

// Where to end a slice of at most `limit` bytes: never inside a UTF-8 sequence, so that each slice
// decodes on its own to the same characters as the whole.
std::size_t slice_end(std::string_view text, std::size_t limit) {
  const auto inside = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  while (end > 0 && inside(end)) --end;
  if (end > 0) return end;
  // A limit shorter than the first character: the slice holds that character.
  for (end = limit; inside(end);) ++end;
  return end;
}

struct Escape {
  std::string_view text;   // empty: the byte goes as it is
  std::size_t length = 1;  // bytes of `json` it stands for
};

// U+2028 and U+2029 are escaped too: a script that is not read as JSON must still see a string.
Escape escape_at(std::string_view json, std::size_t at, std::array<char, 6>& scratch) {
  constexpr std::string_view kLineSeparator = "\xE2\x80\xA8", kParagraphSeparator = "\xE2\x80\xA9";
  const auto c = static_cast<unsigned char>(json[at]);
  if (c == '"') return {"\\\""};
  if (c == '\\') return {"\\\\"};
  if (c < 0x20) {
    constexpr std::string_view digits = "0123456789abcdef";
    scratch = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 0xF]};
    return {{scratch.data(), scratch.size()}};
  }
  if (c != 0xE2) return {};
  if (json.substr(at, 3) == kLineSeparator) return {"\\u2028", 3};
  if (json.substr(at, 3) == kParagraphSeparator) return {"\\u2029", 3};
  return {};
}

void append_json_string(std::string& out, std::string_view json) {
  out += '"';
  std::array<char, 6> scratch{};
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < json.size();) {
    const Escape escape = escape_at(json, at, scratch);
    if (escape.text.empty()) {
      ++at;
      continue;
    }
    out.append(json.substr(plain_from, at - plain_from)).append(escape.text);
    at += escape.length;
    plain_from = at;
  }
  out.append(json.substr(plain_from));
  out += '"';
}

std::string head(std::string_view call, std::string_view key, long id) {
  std::string out;
  out.append(kNative).append(call).append("([\"").append(key).append("\", ").append(std::to_string(id));
  return out;
}

std::string_view flag(bool ok) {
  return ok ? ", true, " : ", false, ";
}

}  // namespace

std::vector<std::string> reply_scripts(std::string_view key, long id, bool ok, std::string_view json,
                                       std::size_t chunk_bytes) {
  if (json.size() <= chunk_bytes) {
    std::string script = head("reply", key, id);
    script.reserve(script.size() + json.size() + 16);
    script.append(flag(ok)).append(json).append("]);");
    return {std::move(script)};
  }
  std::vector<std::string> scripts;
  while (!json.empty()) {
    const std::size_t end = slice_end(json, chunk_bytes);
    const bool last = end == json.size();
    std::string script = head(last ? "end" : "part", key, id);
    // Most answers need few escapes; quotes in keys add about a tenth.
    script.reserve(script.size() + end + end / 8 + 16);
    script.append(last ? flag(ok) : ", ");
    append_json_string(script, json.substr(0, end));
    script.append("]);");
    scripts.push_back(std::move(script));
    json.remove_prefix(end);
  }
  return scripts;
}

}  // namespace shell
