#include "sync/public_requests.h"

#include <chrono>

#include "net/http_client.h"
#include "sync/backend_client.h"
#include "sync/json_answer.h"
#include "util/endpoint.h"

namespace syncing {

using namespace std::chrono_literals;

util::Status submit_feedback(std::string_view base_url, const std::optional<std::string>& access_token,
                             const nlohmann::ordered_json& body) {
  const net::HttpClient client(net::HttpClientOptions{.timeout = 20s});
  net::HttpRequest request{.method = net::HttpMethod::Post,
                           .url = std::string(util::without_trailing_slashes(base_url)) + "/v1/feedback"};
  request.bearer_token = access_token.value_or("");
  request.body = net::RawBody::json(json_body_text(body));
  auto result = client.send(request);
  if (!result) return util::err(result.error().text());
  if (!result->success()) return util::err(status_err(result.response()));
  return {};
}

util::Result<std::vector<records::PrivacyAppCategory>> fetch_privacy_apps(std::string_view base_url) {
  const net::HttpClient client(net::HttpClientOptions{.timeout = 15s});
  const net::HttpRequest request{
      .method = net::HttpMethod::Get,
      .url = std::string(util::without_trailing_slashes(base_url)) + "/v1/public/screenshot-privacy-apps"};
  auto result = client.send(request);
  if (!result) return util::err(result.error().text());
  if (!result->success()) return util::err(status_err(result.response()));
  auto answer = read_json_answer<records::PrivacyAppsResp>(result.response(), request.url);
  if (!answer) return std::move(answer).take_error();
  return std::move(answer->categories);
}

}  // namespace syncing
