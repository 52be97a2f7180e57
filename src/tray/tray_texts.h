#pragma once
// The tray's own texts: nineteen keys in the nine interface languages, English as the fallback.
#include <string>
#include <string_view>

namespace tray {

// The entry for `key` in `locale`: English unless the locale is exactly one of the eight other
// two-letter codes ("zh-CN", "ZH" and "" all give English). A key outside the table comes back
// unchanged.
std::string tr(std::string_view locale, std::string_view key);

}  // namespace tray
