#pragma once
// The error-reporting envelope: a JSON header line, then for each item a JSON item header line
// ({"type":..., "length": N}) and N bytes of payload.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "obs/dsn.h"
#include "obs/event.h"
#include "util/result.h"

namespace obs {

struct EnvelopeItem {
  std::string type;  // "event", "session", "sessions", "transaction", "attachment", "check_in" ...
  std::string payload;
};

struct Envelope {
  nlohmann::json header = nlohmann::json::object();
  std::vector<EnvelopeItem> items;
};

Envelope event_envelope(const Event& event, const Dsn& dsn);

std::string serialize(const Envelope& envelope);
util::Result<Envelope> parse_envelope(std::string_view text);

// RFC 3339 UTC time with milliseconds, for "sent_at".
std::string rfc3339_utc(std::int64_t unix_ms);

}  // namespace obs
