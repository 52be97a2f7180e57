#include "obs/hosted_transport.h"

#include <algorithm>

#include "obs/background_transport.h"
#include "obs/http_transport.h"
#include "obs/telemetry.h"

namespace obs {

void HostedTransport::send_envelope(Envelope envelope) {
  if (!telemetry_allowed()) return;
  std::erase_if(envelope.items, [](const EnvelopeItem& item) { return item.type != "event"; });
  if (envelope.items.empty()) return;
  inner_->send_envelope(std::move(envelope));
}

std::shared_ptr<Transport> make_hosted_transport(const Dsn& dsn) {
  // The filter runs on the sending thread, just before the POST.
  return std::make_shared<BackgroundTransport>(
      std::make_shared<HostedTransport>(std::make_shared<HttpTransport>(dsn)));
}

}  // namespace obs
