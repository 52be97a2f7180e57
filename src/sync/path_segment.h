#pragma once
// Ids placed into a request path as exactly one segment, so that no id can reach another path.
#include <optional>
#include <string>
#include <string_view>

namespace syncing {

// The id with every byte other than ASCII letters, digits and "-._~" written as "%XX" (upper-case
// hex); ids made of those characters come back unchanged. None for "", "." and "..", which a URL
// resolver would take as the segments themselves rather than as an id.
std::optional<std::string> path_segment(std::string_view id);

}  // namespace syncing
