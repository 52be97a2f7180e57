#pragma once
// The privacy-app rule of window screenshots: an application is skipped when any list entry
// occurs in its name as a whole word, ignoring case ("Mail" matches "Proton Mail", "Signal"
// matches "Signal Beta" but not "Signaler").
#include <string>
#include <string_view>
#include <vector>

namespace trackers {

// Entries are trimmed; empty ones match nothing. A word boundary is the start or end of the name
// or a character that is neither a letter nor a digit (Unicode).
bool is_privacy_app(std::string_view app_name, const std::vector<std::string>& entries);

}  // namespace trackers
