#include "platform/desktop_entries/desktop_entry_file.h"

#include <algorithm>
#include <cstdlib>

#include "util/read_file.h"
#include "util/trim_blanks.h"
#include "util/utf8.h"

namespace platform {
namespace {

// The escapes of string values: \s \n \t \r \\ (others are kept as written).
std::string unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += value[i];
    }
  }
  return util::utf8_lossy(out);
}

std::string entry_name(std::string_view value) {
  // An escape is two bytes for one: four times the bound still fills it, a cut character past it.
  return std::string(
      util::utf8_prefix(unescape(value.substr(0, 4 * kMaxEntryNameBytes)), kMaxEntryNameBytes));
}

}  // namespace

DesktopEntryFields parse_desktop_entry(std::string_view text, const std::vector<std::string>& languages) {
  DesktopEntryFields fields;
  bool in_entry = false;
  bool seen_entry = false;
  std::size_t best_language = languages.size();  // the index of the language `local_name` is in
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A second [Desktop Entry] group is malformed; the first one counts.
      in_entry = !seen_entry && line == "[Desktop Entry]";
      seen_entry = seen_entry || in_entry;
      continue;
    }
    const auto equals = line.find('=');
    if (!in_entry || equals == std::string_view::npos) continue;
    const std::string_view key = util::trim_blanks(line.substr(0, equals));
    const std::string_view value = util::trim_blanks(line.substr(equals + 1));
    if (key == "Type") {
      fields.application = value == "Application";
    } else if (key == "Hidden") {
      fields.hidden = value == "true";
    } else if (key == "Name") {
      fields.name = entry_name(value);
    } else if (key == "StartupWMClass") {
      fields.startup_wm_class = entry_name(value);
    } else if (key.starts_with("Name[") && key.ends_with(']')) {
      const std::string_view language = key.substr(5, key.size() - 6);
      const auto found = std::find(languages.begin(), languages.begin() + best_language, language);
      if (found != languages.begin() + best_language) {
        best_language = static_cast<std::size_t>(found - languages.begin());
        fields.local_name = entry_name(value);
      }
    }
  }
  if (fields.local_name.empty()) fields.local_name = fields.name;
  return fields;
}

util::Result<DesktopEntryFields> read_desktop_entry(const std::filesystem::path& file,
                                                    const std::vector<std::string>& languages) {
  auto text = util::read_small_file(file, kMaxEntryFileBytes);
  if (!text) return std::move(text).take_error();
  return parse_desktop_entry(*text, languages);
}

std::vector<std::string> locale_variants(const std::vector<std::string>& locales) {
  std::vector<std::string> out;
  const auto add = [&out](std::string variant) {
    if (!variant.empty() && std::find(out.begin(), out.end(), variant) == out.end())
      out.push_back(std::move(variant));
  };
  for (const std::string& locale : locales) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) continue;
    const auto at = locale.find('@');
    const std::string modifier = at == std::string::npos ? "" : locale.substr(at);
    const std::string base = locale.substr(0, std::min(locale.find('.'), at));
    const std::string language = base.substr(0, base.find('_'));
    if (!modifier.empty()) add(base + modifier);
    add(base);
    if (!modifier.empty()) add(language + modifier);
    add(language);
  }
  return out;
}

std::vector<std::string> message_locales() {
  std::vector<std::string> locales;
  const auto set = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  std::string_view messages = set("LC_ALL");
  if (messages.empty()) messages = set("LC_MESSAGES");
  if (messages.empty()) messages = set("LANG");
  // LANGUAGE is not consulted in the C locale, as gettext does.
  if (!messages.empty() && messages != "C" && messages != "POSIX") {
    std::string_view list = set("LANGUAGE");
    while (!list.empty()) {
      const auto colon = std::min(list.find(':'), list.size());
      locales.emplace_back(list.substr(0, colon));
      list.remove_prefix(std::min(colon + 1, list.size()));
    }
  }
  locales.emplace_back(messages);
  return locales;
}

}  // namespace platform
