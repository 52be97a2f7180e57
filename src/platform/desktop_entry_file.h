#pragma once
// Reading one desktop entry file (".desktop"): the few keys of its [Desktop Entry] group that
// name an application.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DesktopEntryFields {
  bool application = false;  // Type=Application
  bool hidden = false;       // Hidden=true: the entry counts as deleted
  std::string name;          // Name, untranslated
  std::string local_name;    // Name in the first of the languages the entry has, else `name`
  std::string startup_wm_class;
};

// `languages` are locale names most wanted first, as locale_variants gives them. Keys outside the
// [Desktop Entry] group and malformed lines are skipped; text is made valid UTF-8.
DesktopEntryFields parse_desktop_entry(std::string_view text, const std::vector<std::string>& languages);

// The names a localised key may carry for the given locales ("de_AT.UTF-8@euro" and the like),
// most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang. "C" and "POSIX"
// give none.
std::vector<std::string> locale_variants(const std::vector<std::string>& locales);

// The person's locales: LANGUAGE's list, then the first set of LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> message_locales();

}  // namespace platform
