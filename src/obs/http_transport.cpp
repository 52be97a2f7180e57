#include "obs/http_transport.h"

#include "util/clock.h"

namespace obs {

HttpTransport::HttpTransport(Dsn dsn)
    : dsn_(std::move(dsn)),
      client_({.timeout = std::chrono::seconds(30),
               .connect_timeout = std::chrono::seconds(10),
               .follow_redirects = false}) {}

bool HttpTransport::shutdown(std::chrono::milliseconds) {
  stopped_ = true;
  return true;
}

void HttpTransport::send_envelope(Envelope envelope) {
  if (stopped_) return;
  envelope.header["sent_at"] = rfc3339_utc(util::system_clock().now_unix_ms());
  const net::HttpRequest request{
      .method = net::HttpMethod::Post,
      .url = dsn_.envelope_url(),
      .headers = {{"Content-Type", "application/x-sentry-envelope"},
                  {"X-Sentry-Auth", dsn_.auth_header()},
                  {"Accept", "*/*"}},
      .body = net::RawBody{serialize(envelope), ""},
      .keep_going = [this] { return !stopped_.load(); },
  };
  (void)client_.send(request);  // the outcome is not ours to show
}

}  // namespace obs
