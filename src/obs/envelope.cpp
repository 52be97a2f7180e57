#include "obs/envelope.h"

#include <ctime>

namespace obs {

Envelope event_envelope(const Event& event, const Dsn& dsn) {
  Envelope envelope;
  envelope.header = {{"event_id", event.event_id}, {"dsn", dsn.text}};
  envelope.items.push_back(
      {"event", to_json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  return envelope;
}

std::string serialize(const Envelope& envelope) {
  std::string out = envelope.header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  for (const auto& item : envelope.items) {
    nlohmann::json item_header = {{"type", item.type}, {"length", item.payload.size()}};
    out += item_header.dump() + "\n" + item.payload + "\n";
  }
  return out;
}

util::Result<Envelope> parse_envelope(std::string_view text) {
  auto next_line = [&text]() {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
  };
  Envelope envelope;
  try {
    envelope.header = nlohmann::json::parse(next_line());
    while (!text.empty()) {
      auto item_header = nlohmann::json::parse(next_line());
      EnvelopeItem item{item_header.at("type").get<std::string>(), {}};
      if (auto length = item_header.find("length"); length != item_header.end()) {
        auto size = length->get<std::size_t>();
        if (size > text.size()) return util::err("envelope item longer than the envelope");
        item.payload = std::string(text.substr(0, size));
        text.remove_prefix(size);
        if (text.starts_with('\n')) text.remove_prefix(1);
      } else {
        item.payload = std::string(next_line());
      }
      envelope.items.push_back(std::move(item));
    }
  } catch (const nlohmann::json::exception& error) {
    return util::err(std::string("invalid envelope: ") + error.what());
  }
  return envelope;
}

std::string rfc3339_utc(std::int64_t unix_ms) {
  std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[40];
  std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(unix_ms % 1000));
  return text;
}

}  // namespace obs
