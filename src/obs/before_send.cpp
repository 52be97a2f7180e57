#include "obs/before_send.h"

#include "obs/telemetry.h"

namespace obs {

std::optional<Event> before_send(Event event) {
  if (!telemetry_allowed()) return std::nullopt;
  event.user.reset();
  event.request.reset();
  return event;
}

}  // namespace obs
