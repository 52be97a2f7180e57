#pragma once
// The error-reporting service, played by a FakeService that accepts every envelope POSTed to it.
#include <chrono>
#include <string>
#include <vector>

#include "obs/envelope.h"
#include "support/fake_service.h"

namespace obs_test {

struct ReceivedEnvelope {
  std::string path;
  std::string auth;
  std::string content_type;
  std::string body;
};

class EnvelopeServer {
 public:
  EnvelopeServer() {
    service_.respond_always("POST", support::PathMatch::regex(R"(/api/\d+/envelope/)"),
                            support::FakeResponse::json(200, nlohmann::json::object()));
  }

  std::string dsn() const { return "http://key@127.0.0.1:" + std::to_string(service_.port()) + "/42"; }

  // Waits (generously: the machine may be loaded) until `count` envelopes arrived.
  std::vector<ReceivedEnvelope> wait_for(std::size_t count,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    service_.wait_for_requests(count, timeout);
    return received();
  }
  std::vector<ReceivedEnvelope> received() const {
    std::vector<ReceivedEnvelope> out;
    for (const auto& request : service_.requests())
      out.push_back({request.path, request.header("X-Sentry-Auth").value_or(""),
                     request.header("Content-Type").value_or(""), request.body});
    return out;
  }

 private:
  support::FakeService service_;
};

// The payload of the envelope's only event item.
inline nlohmann::json event_of(const std::string& body) {
  auto envelope = obs::parse_envelope(body);
  if (!envelope || envelope->items.size() != 1 || envelope->items[0].type != "event") return nullptr;
  return nlohmann::json::parse(envelope->items[0].payload);
}

}  // namespace obs_test
