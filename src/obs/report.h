#pragma once
// Error reports with a source tag and text extras. What leaves the machine is decided by the
// telemetry flag and the error-reporting client's filters.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "obs/log.h"

namespace obs {

using Extras = std::vector<std::pair<std::string, std::string>>;

void capture_message(std::string_view source, const Extras& extras, std::string_view message,
                     Level level = Level::error);

// Reports an error value (its type name and its text) at the error level, e.g. a store that
// cannot be opened.
void capture_error(std::string_view type, std::string_view description);

}  // namespace obs
