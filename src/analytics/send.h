#pragma once
// One delivery: every queued event plus a new one in a single request.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "analytics/sender_options.h"

namespace analytics {

struct PendingEvent {
  std::string name;
  std::string locale;
  std::string session_id;
  std::filesystem::path queue_dir;
  std::optional<nlohmann::json> props;
};

// Posts the queued events (in listing order) followed by `event`. On a 2xx answer the queue files
// that went out are deleted; on any failure they stay and `event` joins them. Does nothing when
// telemetry is no longer allowed. Blocks for the exchange; callers must not overlap (the queue
// has no lock).
void send_with_queue(const SenderOptions& options, const PendingEvent& event);

}  // namespace analytics
