#pragma once
// Reading one desktop entry file (".desktop"): the few keys of its [Desktop Entry] group that
// name an application.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace platform {

// Entries are a few kilobytes; a bigger file is not one.
constexpr std::size_t kMaxEntryFileBytes = 1 << 20;
// Names go into every row of the application's time: each is kept to this many bytes.
constexpr std::size_t kMaxEntryNameBytes = 256;

struct DesktopEntryFields {
  bool application = false;  // Type=Application
  bool hidden = false;       // Hidden=true: the entry counts as deleted
  std::string name;          // Name, untranslated
  std::string local_name;    // Name in the first of the languages the entry has, else `name`
  std::string startup_wm_class;

  // An application's entry that names it: the one a window may be named by.
  bool names_an_application() const { return application && !hidden && !name.empty(); }
};

// `languages` are locale names most wanted first, as locale_variants gives them. Keys outside the
// [Desktop Entry] group and malformed lines are skipped; text is made valid UTF-8, and each name
// is cut to kMaxEntryNameBytes.
DesktopEntryFields parse_desktop_entry(std::string_view text, const std::vector<std::string>& languages);

// The file read (at most kMaxEntryFileBytes, never waiting on a FIFO) and parsed, or why it could
// not be read.
util::Result<DesktopEntryFields> read_desktop_entry(const std::filesystem::path& file,
                                                    const std::vector<std::string>& languages);
// read_desktop_entry's shape: tests give one that fails or waits.
using EntryReader = std::function<util::Result<DesktopEntryFields>(const std::filesystem::path&,
                                                                   const std::vector<std::string>&)>;

// The names a localised key may carry for the given locales ("de_AT.UTF-8@euro" and the like),
// most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang. "C" and "POSIX"
// give none.
std::vector<std::string> locale_variants(const std::vector<std::string>& locales);

// The person's locales: LANGUAGE's list, then the first set of LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> message_locales();

}  // namespace platform
