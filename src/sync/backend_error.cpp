#include "sync/backend_error.h"

#include "net/http_status.h"
#include "util/utf8.h"

namespace syncing {

bool is_permanent_refusal(long status) {
  return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

std::string backend_error_text(long status, std::string_view body) {
  std::string text = is_permanent_refusal(status) ? "rejected: " : "";
  text += "backend returned " + std::to_string(status) + " ";
  const std::string_view reason = net::canonical_reason(status);
  text += reason.empty() ? std::string_view("<unknown status code>") : reason;
  if (!body.empty()) text += ": " + util::utf8_lossy(body);
  return text;
}

}  // namespace syncing
