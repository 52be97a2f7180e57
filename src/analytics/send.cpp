#include "analytics/send.h"

#include <fmt/format.h>

#include <system_error>

#include "analytics/analytics_log.h"
#include "analytics/event.h"
#include "analytics/queue.h"
#include "net/http_client.h"
#include "obs/telemetry.h"

namespace analytics {
namespace {

net::HttpResult post(const SenderOptions& options, std::string body) {
  const net::HttpClient client({.timeout = options.timeout});
  return client.send({
      .method = net::HttpMethod::Post,
      .url = options.events_url,
      .headers = {{"App-Key", options.app_key}},
      .body = net::RawBody::json(std::move(body)),
  });
}

}  // namespace

void send_with_queue(const SenderOptions& options, const PendingEvent& pending) {
  if (!obs::telemetry_allowed()) return;
  const auto event = build_event(pending.name, pending.locale, pending.session_id, pending.props);
  const auto queued = read_queue(pending.queue_dir);

  auto batch = nlohmann::json::array();
  for (const auto& entry : queued) batch.push_back(entry.event);
  batch.push_back(event);
  std::string body;
  try {
    body = batch.dump();
  } catch (const nlohmann::json::exception& error) {
    warn(fmt::format("event serialize failed: {}", error.what()));
    return;
  }

  const auto result = post(options, std::move(body));
  if (!result) {
    warn(fmt::format("{} failed: {} (re-queued)", pending.name, result.error().description));
    enqueue(pending.queue_dir, event);
    return;
  }
  const auto status = fmt::format("{} {}", result->status, result->reason);
  if (!result->success()) {
    warn(fmt::format("{} -> {} (re-queued)", pending.name, status));
    enqueue(pending.queue_dir, event);
    return;
  }
  obs::log(obs::Level::info, kLogTarget,
           fmt::format("flushed {} event(s) [{}] -> {}", batch.size(), pending.name, status));
  for (const auto& entry : queued) {
    std::error_code ignored;
    std::filesystem::remove(entry.path, ignored);
  }
}

}  // namespace analytics
