#pragma once
// Which paths the work and billing pass-through commands may forward. Anything that could leave
// the command's area once the service or a URL parser reads it is refused with "invalid path":
// "..", also with dots written as percent-escapes, "?" and "#", backslashes, blanks and control
// characters.
#include <string_view>

#include "util/result.h"

namespace commands {

// An absolute path under "/v1/work/".
util::Status check_work_path(std::string_view path);

// A business id of letters, digits and "-" only, and a relative path inside its billing area.
util::Status check_billing_target(std::string_view business_id, std::string_view path);

}  // namespace commands
