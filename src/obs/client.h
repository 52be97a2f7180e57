#pragma once
// The error-reporting client: builds events with the scope's breadcrumbs and the report's own
// tags and extras, runs the before-send filter on the capturing thread and hands the envelope
// to its transport. Owns its transport; close() (also on destruction) flushes and stops it.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "obs/dsn.h"
#include "obs/event.h"
#include "obs/scope.h"
#include "obs/transport.h"
#include "util/clock.h"

namespace obs {

// "korvane@1.7.10", computed once.
const std::string& release_name();

struct ClientOptions {
  Dsn dsn;
  std::string release = release_name();
  std::string environment = "production";
  std::size_t max_breadcrumbs = 100;
  std::shared_ptr<Transport> transport;  // empty: HostedTransport over HTTP to the DSN
  const util::Clock* clock = &util::system_clock();
};

class Client {
 public:
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Scope& scope() { return scope_; }
  const Dsn& dsn() const { return options_.dsn; }

  void add_breadcrumb(std::string_view category, Level level);

  // Returns the event id when the event was handed to the transport, none when filtered out.
  std::optional<std::string> capture_message(std::string_view message, Level level,
                                             const TemporaryScope& temporary = {});
  std::optional<std::string> capture_event(Event event, const TemporaryScope& temporary = {});

  // An envelope built elsewhere (a crash report spooled by an earlier run).
  void send_envelope(Envelope envelope);

  bool flush(std::chrono::milliseconds timeout);
  void close(std::chrono::milliseconds timeout = std::chrono::seconds(2));

 private:
  const ClientOptions options_;
  Scope scope_;
  std::shared_ptr<Transport> transport_;
  std::atomic<bool> closed_{false};
};

}  // namespace obs
