#include "obs/client.h"

#include "build_config.h"
#include "obs/before_send.h"
#include "obs/hosted_transport.h"
#include "util/uuid.h"

namespace obs {

const std::string& release_name() {
  static const std::string release = std::string("korvane@") + build_config::kAppVersion;
  return release;
}

Client::Client(ClientOptions options)
    : options_(std::move(options)),
      scope_(options_.max_breadcrumbs),
      transport_(options_.transport ? options_.transport : make_hosted_transport(options_.dsn)) {}

Client::~Client() {
  close();
}

void Client::add_breadcrumb(std::string_view category, Level level) {
  scope_.add_breadcrumb({.category = std::string(category),
                         .level = level_name(level),
                         .timestamp = static_cast<double>(options_.clock->now_unix_ms()) / 1000.0});
}

std::optional<std::string> Client::capture_message(std::string_view message, Level level,
                                                   const TemporaryScope& temporary) {
  Event event;
  event.message = std::string(message);
  event.level = level_name(level);
  return capture_event(std::move(event), temporary);
}

std::optional<std::string> Client::capture_event(Event event, const TemporaryScope& temporary) {
  if (event.event_id.empty()) event.event_id = util::Uuid::v4().simple();
  if (event.timestamp == 0) event.timestamp = static_cast<double>(options_.clock->now_unix_ms()) / 1000.0;
  event.release = options_.release;
  event.environment = options_.environment;
  scope_.apply(event, temporary);
  auto filtered = before_send(std::move(event));
  if (!filtered) return std::nullopt;
  transport_->send_envelope(event_envelope(*filtered, options_.dsn));
  return filtered->event_id;
}

void Client::send_envelope(Envelope envelope) {
  transport_->send_envelope(std::move(envelope));
}

bool Client::flush(std::chrono::milliseconds timeout) {
  return transport_->flush(timeout);
}

void Client::close(std::chrono::milliseconds timeout) {
  if (closed_.exchange(true)) return;
  transport_->shutdown(timeout);
}

}  // namespace obs
