#pragma once
// The transport of our own around the standard HTTP one: it tests the telemetry flag again at
// send time (a report captured before a sign-out is not sent after it) and passes on only error
// events, never sessions, transactions, attachments or check-ins.
#include <memory>

#include "obs/dsn.h"
#include "obs/transport.h"

namespace obs {

class HostedTransport final : public Transport {
 public:
  explicit HostedTransport(std::shared_ptr<Transport> inner) : inner_(std::move(inner)) {}

  void send_envelope(Envelope envelope) override;
  bool flush(std::chrono::milliseconds timeout) override { return inner_->flush(timeout); }
  bool shutdown(std::chrono::milliseconds timeout) override { return inner_->shutdown(timeout); }

 private:
  std::shared_ptr<Transport> inner_;
};

// The transport the client uses: a sending thread that runs HostedTransport over the HTTP
// transport for `dsn`.
std::shared_ptr<Transport> make_hosted_transport(const Dsn& dsn);

}  // namespace obs
