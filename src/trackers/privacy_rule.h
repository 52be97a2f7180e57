#pragma once
// The privacy-app rule of window screenshots: an application is skipped when any list entry
// occurs in any of its names as a whole word, ignoring case ("Mail" matches "Proton Mail", "Signal"
// matches "Signal Beta" but not "Signaler"); digits glued to the end still match ("KeePass2").
#include <string>
#include <string_view>
#include <vector>

#include "platform/probes.h"

namespace trackers {

// Entries are trimmed; empty ones match nothing. A word boundary is the start or end of the name
// or a character that is neither a letter nor a digit (Unicode); after the entry, ASCII digits
// are skipped before the boundary is looked for.
bool is_privacy_app(std::string_view app_name, const std::vector<std::string>& entries);

// Every name the window goes by: its application name, its other names (see active_window) and
// the name of its program's executable when the pid is known. A window whose names are not all
// known yet (its desktop entry still being read) counts as listed while the list has entries.
bool is_privacy_window(const platform::FrontWindow& window, const std::vector<std::string>& entries);

}  // namespace trackers
