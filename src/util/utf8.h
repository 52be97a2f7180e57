#pragma once
// UTF-8 checks and clean-up for text that comes from outside (HTTP bodies, environment variables, files).
#include <string>
#include <string_view>

namespace util {

// The bytes as UTF-8, with each maximal ill-formed subsequence replaced by one U+FFFD
// (the Unicode "substitution of maximal subparts" practice).
std::string utf8_lossy(std::string_view bytes);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Length of the well-formed sequence at the start of `text` (1 to 4), or 0 when it is ill-formed,
// cut short or `text` is empty.
std::size_t utf8_sequence_length(std::string_view text);

// The longest start of well-formed `text` that fits in `max_bytes` without cutting a character.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace util
