#include "server/benign_errors.h"

#include <algorithm>
#include <array>

namespace server {

bool is_benign_extension_error(std::string_view message) {
  // Closed tabs, browser-internal failures and full storage quotas.
  static constexpr std::array<std::string_view, 7> kBenign{"No tab with id",
                                                           "Invalid tab ID",
                                                           "ChromeMethodBFE",
                                                           "FILE_ERROR_",
                                                           "QuotaExceededError",
                                                           "quota limitations",
                                                           "An unexpected error occurred"};
  return std::any_of(kBenign.begin(), kBenign.end(),
                     [&](std::string_view benign) { return message.find(benign) != std::string_view::npos; });
}

}  // namespace server
