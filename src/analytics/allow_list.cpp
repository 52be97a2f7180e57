#include "analytics/allow_list.h"

#include <algorithm>
#include <array>

namespace analytics {
namespace {

constexpr std::array<std::string_view, 7> kAllowedEvents = {
    "app_started",     "app_active",        "feedback_sent",     "message_shown",
    "message_clicked", "message_dismissed", "message_submitted",
};

}  // namespace

bool is_allowed_event(std::string_view name) {
  return std::find(kAllowedEvents.begin(), kAllowedEvents.end(), name) != kAllowedEvents.end();
}

}  // namespace analytics
