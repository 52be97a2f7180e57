#pragma once
// The domain-only form of a visited address: its origin.
#include <optional>
#include <string>
#include <string_view>

namespace server {

// "scheme://host[:port]" of an absolute http or https URL with a host (the port only when it is
// not the scheme's default); none for any other text.
std::optional<std::string> origin_only(std::string_view url);

}  // namespace server
