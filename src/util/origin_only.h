#pragma once
// The origin of a web address, for visits recorded by domain only.
#include <optional>
#include <string>
#include <string_view>

namespace util {

// "scheme://host[:port]" of an absolute http or https URL (host in lower case, IPv6 in brackets,
// the port only when it is not the scheme's default); none for any other text.
std::optional<std::string> origin_only(std::string_view url);

}  // namespace util
