#include "trackers/privacy_rule.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "platform/active_window.h"
#include "platform/executable_name.h"

namespace trackers {
namespace {

// Unicode case and class tables; none when the system has no UTF-8 locale (ASCII rules then).
locale_t unicode_ctype() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t lower(char32_t c) {
  if (locale_t locale = unicode_ctype())
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
  return c < 0x80 && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool is_letter_or_digit(char32_t c) {
  if (locale_t locale = unicode_ctype()) return iswalnum_l(static_cast<wint_t>(c), locale) != 0;
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Lower-cased code points; a broken sequence counts as one U+FFFD.
std::u32string lower_code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; ok && i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(ok ? lower(c) : U'\uFFFD');
    at += ok ? length : 1;
  }
  return out;
}

bool occurs_as_word(const std::u32string& name, const std::u32string& entry) {
  for (auto at = name.find(entry); at != std::u32string::npos; at = name.find(entry, at + 1)) {
    auto end = at + entry.size();
    // A version glued to the name ("KeePass2", "Thunderbird115") is part of the same word.
    while (end < name.size() && name[end] >= U'0' && name[end] <= U'9') ++end;
    const bool open_before = at == 0 || !is_letter_or_digit(name[at - 1]);
    const bool open_after = end == name.size() || !is_letter_or_digit(name[end]);
    if (open_before && open_after) return true;
  }
  return false;
}

}  // namespace

bool is_privacy_app(std::string_view app_name, const std::vector<std::string>& entries) {
  const std::u32string name = lower_code_points(app_name);
  for (const std::string& entry : entries) {
    const std::u32string word = lower_code_points(platform::trim_white_space(entry));
    if (!word.empty() && occurs_as_word(name, word)) return true;
  }
  return false;
}

bool is_privacy_window(const platform::FrontWindow& window, const std::vector<std::string>& entries) {
  // A name not known yet may be a listed one: no shot rather than one of a privacy app.
  if (window.names_pending && !entries.empty()) return true;
  const auto listed = [&entries](std::string_view name) { return is_privacy_app(name, entries); };
  if (listed(window.app_name) || std::ranges::any_of(window.other_names, listed)) return true;
  const auto executable = window.pid != 0 ? platform::executable_name(window.pid) : std::string();
  return !executable.empty() && listed(executable);
}

}  // namespace trackers
