#pragma once
// Starting error reporting. The handle owns the process's client: while it lives, reports and
// breadcrumbs go to the client; dropping it unbinds the client, removes the crash handlers and
// flushes what is pending (at most 2 s) before closing.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace obs {

class Client;
class Transport;

struct ReportingOptions {
  std::string dsn;
  std::filesystem::path spool_dir;  // crash reports of fatal signals; empty: none
  bool install_crash_handlers = true;
  std::shared_ptr<Transport> transport;  // empty: HostedTransport over HTTP to the DSN
};

class ReportingHandle {
 public:
  ReportingHandle(ReportingHandle&&) noexcept;
  ReportingHandle& operator=(ReportingHandle&&) noexcept;
  ~ReportingHandle();

  Client& client();

 private:
  struct State;
  explicit ReportingHandle(std::unique_ptr<State> state);
  friend std::optional<ReportingHandle> start_reporting(ReportingOptions options);

  std::unique_ptr<State> state_;
};

// Starts a client with explicit options, whatever the backend. An invalid DSN leaves reporting
// off (logged once) and gives none.
std::optional<ReportingHandle> start_reporting(ReportingOptions options);

// The process's start-up call: none unless the backend is the hosted production service; the DSN
// is "KORVANE_SENTRY_DSN" or the built-in one; crash reports spool in the app data directory.
std::optional<ReportingHandle> init();

}  // namespace obs
