#pragma once
// Where and how product events are sent; the defaults are the build-time settings.
#include <chrono>
#include <string>

#include "build_config.h"

namespace analytics {

struct SenderOptions {
  std::string events_url = build_config::kAnalyticsUrl;
  std::string app_key = build_config::kAnalyticsAppKey;  // sent as "App-Key"
  std::chrono::milliseconds timeout{10'000};             // the whole exchange

  // A build without an address or key has nowhere to deliver to: events are then neither sent
  // nor queued, since a queue that can never drain would only hold them until the cap drops them.
  bool can_send() const { return !events_url.empty() && !app_key.empty(); }
};

}  // namespace analytics
