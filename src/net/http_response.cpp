#include "net/http_response.h"

#include <algorithm>

#include "net/curl_request.h"

namespace net {

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  const auto found = std::find_if(headers.begin(), headers.end(),
                                  [name](const auto& entry) { return ascii_iequals(entry.first, name); });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

}  // namespace net
