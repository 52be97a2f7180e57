#pragma once
// One HTTPS GET for the updater, streamed to a sink: https only (redirects too), the certificate
// and host name checked, a size cap, and a cancel flag checked while bytes flow.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "net/body_sink.h"
#include "util/result.h"

namespace update {

// A host that trickles bytes must not hold a transfer for ever.
struct TransferLimits {
  std::chrono::milliseconds deadline{0};     // for the whole transfer, connecting included
  std::uint64_t lowest_rate = 0;             // bytes a second; 0: no lowest speed
  std::chrono::milliseconds slow_window{0};  // dropped when a window of this length stays below the rate
};

struct FetchTarget {
  std::string url;
  std::string what;     // names the file in errors: "release manifest", "release"
  std::string ca_file;  // empty: the system's trusted certificates
  std::uint64_t max_bytes = 0;
  TransferLimits limits;
  const std::atomic<bool>* cancelled = nullptr;  // may be null
};

// Fails on any HTTP error status, a body over the cap or shorter than announced, a transfer past
// its deadline and one slower than its lowest speed.
util::Status https_fetch(const FetchTarget& target, net::BodySink& sink);

}  // namespace update
