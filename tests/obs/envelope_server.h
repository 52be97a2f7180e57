#pragma once
// A real HTTP server on 127.0.0.1 standing in for the error-reporting service: it records every
// envelope POSTed to it.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "obs/envelope.h"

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
    server_.Post(R"(/api/\d+/envelope/)",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   std::lock_guard lock(mutex_);
                   received_.push_back({request.path, request.get_header_value("X-Sentry-Auth"),
                                        request.get_header_value("Content-Type"), request.body});
                   arrived_.notify_all();
                   response.status = 200;
                   response.set_content("{}", "application/json");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~EnvelopeServer() {
    server_.stop();
    thread_.join();
  }

  std::string dsn() const { return "http://key@127.0.0.1:" + std::to_string(port_) + "/42"; }

  // Waits (generously: the machine may be loaded) until `count` envelopes arrived.
  std::vector<ReceivedEnvelope> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return received_.size() >= count; });
    return received_;
  }
  std::vector<ReceivedEnvelope> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ReceivedEnvelope> received_;
};

// The payload of the envelope's only event item.
inline nlohmann::json event_of(const std::string& body) {
  auto envelope = obs::parse_envelope(body);
  if (!envelope || envelope->items.size() != 1 || envelope->items[0].type != "event") return nullptr;
  return nlohmann::json::parse(envelope->items[0].payload);
}

}  // namespace obs_test
