#pragma once
// UTF-8 clean-up for text that comes from outside (HTTP bodies, logs of other programs).
#include <string>
#include <string_view>

namespace util {

// The bytes as UTF-8, with each maximal ill-formed subsequence replaced by one U+FFFD
// (the Unicode "substitution of maximal subparts" practice).
std::string utf8_lossy(std::string_view bytes);

}  // namespace util
