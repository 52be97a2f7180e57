#include "obs/report.h"

#include "obs/client.h"
#include "obs/hub.h"

namespace obs {

void capture_message(std::string_view source, const Extras& extras, std::string_view message, Level level) {
  auto client = current_client();
  if (!client) return;
  TemporaryScope temporary{.tags = {{"source", std::string(source)}}, .extras = extras};
  client->capture_message(message, level, temporary);
}

void capture_error(std::string_view type, std::string_view description) {
  auto client = current_client();
  if (!client) return;
  Event event;
  event.exception = ExceptionInfo{std::string(type), std::string(description)};
  client->capture_event(std::move(event));
}

}  // namespace obs
