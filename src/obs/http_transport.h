#pragma once
// The standard HTTP transport: POSTs each envelope to the service's envelope endpoint, on the
// calling thread. Failures of the network or the service are dropped: reports
// are best effort and never reach the user.
#include <atomic>

#include "net/http_client.h"
#include "obs/dsn.h"
#include "obs/transport.h"

namespace obs {

class HttpTransport final : public Transport {
 public:
  explicit HttpTransport(Dsn dsn);

  void send_envelope(Envelope envelope) override;
  bool flush(std::chrono::milliseconds) override { return true; }
  // Aborts a POST under way and refuses later ones.
  bool shutdown(std::chrono::milliseconds) override;

 private:
  const Dsn dsn_;
  const net::HttpClient client_;
  std::atomic<bool> stopped_{false};
};

}  // namespace obs
