#pragma once
// Standard reason phrases of HTTP status codes.
#include <string_view>

namespace net {

// The classic HTTP/1.1 reason phrase of a status code ("Not Found", "Payload Too Large"),
// or an empty view for a code without one.
std::string_view canonical_reason(long status);

}  // namespace net
