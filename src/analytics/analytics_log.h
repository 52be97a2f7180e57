#pragma once

#include <string_view>

#include "obs/log.h"

namespace analytics {

/// The log target of the analytics queue and sender.
inline constexpr std::string_view kLogTarget = "analytics";

inline void warn(std::string_view message) {
  obs::log(obs::Level::warning, kLogTarget, message);
}

}  // namespace analytics
