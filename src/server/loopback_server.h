#pragma once
// LoopbackServer: the HTTP server on 127.0.0.1 that the browser extension talks to ("/whoami",
// "/ingest", "/report-error"). It binds the first free port of its list and serves on its own
// thread until the object is destroyed; the routes' work runs one request at a time.
//
// Owned through BrowserLink::server: server::start hands out the only owner, and the server stops
// (and its thread is joined) when the last copy of that link goes.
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

struct ServerConfig {
  std::shared_ptr<storage::CaptureStore> capture_store;
  std::shared_ptr<trackers::TrackerControl> tracker_control;
  std::string installation_id;
  std::string_view environment;  // static text
  std::vector<std::uint16_t> ports{kCandidatePorts.begin(), kCandidatePorts.end()};
  const util::Clock* clock = &util::system_clock();
  ReportSink report;  // empty: obs::capture_message at error level
};

class LoopbackServer {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Makes the token, starts the server thread and returns once it has bound a port or found none
  // free ("no candidate port free" is logged then, and the link has no port).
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
