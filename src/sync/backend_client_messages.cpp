// Feedback replies and in-app messages of BackendClient.
#include <string>

#include "sync/backend_client.h"
#include "sync/json_answer.h"
#include "sync/path_segment.h"

namespace syncing {
namespace {

util::Result<std::string> message_path(std::string_view id, std::string_view leaf) {
  auto segment = path_segment(id);
  if (!segment) return util::err("invalid message ID");
  return "/v1/messages/" + *segment + "/" + std::string(leaf);
}

util::Result<nlohmann::ordered_json> get_any_json(BackendClient& client, std::string_view path,
                                                  net::NameValueList query = {}) {
  const std::string url = request_url_text(client.url(path), query);
  auto response = client.authenticated_request(net::HttpMethod::Get, path, std::move(query));
  if (!response) return std::move(response).take_error();
  return read_any_json_answer(*response, url);
}

util::Status post_unread(BackendClient& client, util::Result<std::string> path,
                         std::optional<std::string> json_body) {
  if (!path) return std::move(path).take_error();
  auto response = client.authenticated_request(net::HttpMethod::Post, *path, {}, std::move(json_body));
  if (!response) return std::move(response).take_error();
  return {};
}

}  // namespace

util::Result<nlohmann::ordered_json> BackendClient::fetch_my_feedback() {
  return get_any_json(*this, "/v1/feedback/mine");
}

util::Status BackendClient::mark_feedback_seen() {
  return post_unread(*this, std::string("/v1/feedback/mine/seen"), std::nullopt);
}

util::Result<nlohmann::ordered_json> BackendClient::fetch_messages(std::string_view platform,
                                                                   std::string_view version,
                                                                   std::string_view locale) {
  return get_any_json(*this, "/v1/messages",
                      {{"platform", std::string(platform)},
                       {"version", std::string(version)},
                       {"locale", std::string(locale)}});
}

util::Status BackendClient::message_event(std::string_view id, const nlohmann::ordered_json& body) {
  return post_unread(*this, message_path(id, "events"), json_body_text(body));
}

util::Status BackendClient::respond_message(std::string_view id, const nlohmann::ordered_json& body) {
  return post_unread(*this, message_path(id, "response"), json_body_text(body));
}

}  // namespace syncing
