#pragma once
// UTF-8 validity, for texts that come from outside (environment variables, files).
#include <string_view>

namespace util {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace util
