#pragma once
// The process-wide telemetry decision: whether error reports, breadcrumbs and product-analytics
// events may leave the machine. Written only by the session holder under the session lock.
#include <atomic>

namespace obs {

inline std::atomic<bool> TELEMETRY_ALLOWED{false};

inline bool telemetry_allowed() {
  return TELEMETRY_ALLOWED.load();
}

}  // namespace obs
