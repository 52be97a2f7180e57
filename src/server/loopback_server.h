#pragma once
// LoopbackServer: the HTTP server on 127.0.0.1 that the browser extension talks to ("/whoami",
// "/ingest", "/report-error"). It binds the first free port of its list; an accept thread hands
// each connection a thread of its own (ConnectionSlots) until the object is destroyed. Visits are
// written by one VisitWriter, which commits all that are waiting together.
//
// Owned through BrowserLink::server: server::start hands out the only owner, and the server stops
// (and its thread is joined) when the last copy of that link goes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/app_state.h"
#include "server/browser_link.h"
#include "storage/capture_store.h"
#include "trackers/tracker_control.h"
#include "util/clock.h"

namespace server {

// How long and how many connections the server keeps; tests lengthen the waits or lower the cap.
struct ConnectionLimits {
  std::size_t max_connections = 128;           // past it the longest-waiting one makes room
  std::chrono::milliseconds idle_time{5000};   // a kept connection waits this long for a request
  std::chrono::milliseconds head_time{5000};   // from a request's first byte to the end of its head
  std::chrono::milliseconds body_time{10000};  // a trickling body is cut off
  std::chrono::milliseconds write_time{5000};  // an answer the client does not take
};

struct ServerConfig {
  std::shared_ptr<storage::CaptureStore> capture_store;
  std::shared_ptr<trackers::TrackerControl> tracker_control;
  bool tab_sampler = platform::kNativeTabSampler;  // tests of the other platforms' behaviour set it
  std::string installation_id;
  std::string_view environment;  // static text
  std::vector<std::uint16_t> ports{kCandidatePorts.begin(), kCandidatePorts.end()};
  const util::Clock* clock = &util::system_clock();
  ReportSink report;  // empty: obs::capture_message at error level
  ConnectionLimits limits;
};

class LoopbackServer {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Makes the token, binds the first free port and starts serving on it; with none free, "no
  // candidate port free" is logged and the link has no port.
  static BrowserLink launch(ServerConfig config);

  struct Impl;
  LoopbackServer(Passkey, std::unique_ptr<Impl> impl);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

 private:
  std::unique_ptr<Impl> impl_;
};

// The server of this process on the built-in port list.
BrowserLink start(std::shared_ptr<storage::CaptureStore> capture_store,
                  std::shared_ptr<trackers::TrackerControl> tracker_control, std::string installation_id,
                  std::string_view environment);

}  // namespace server
