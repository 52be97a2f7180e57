#pragma once
// The filter every event passes on the capturing thread: nothing while telemetry is off, and
// never the user's or the request's data.
#include <optional>

#include "obs/event.h"

namespace obs {

std::optional<Event> before_send(Event event);

}  // namespace obs
