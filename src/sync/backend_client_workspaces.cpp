// Workspace discovery and the work pass-through of BackendClient.
#include "net/curl_request.h"
#include "sync/backend_client.h"
#include "sync/json_answer.h"
#include "sync/records/workspace_records.h"
#include "util/record_codec.h"

namespace syncing {
namespace {

constexpr std::string_view kUnauthorized = "backend returned 401";

template <class Record>
util::Result<Record> decode_body(const net::HttpResponse& response) {
  return util::record::decode<Record>(response.body);
}

DiscoveredWorkspaces from_memberships(records::Memberships memberships) {
  DiscoveredWorkspaces out{.as_member = true};
  for (auto& w : memberships.workspaces)
    out.workspaces.push_back({std::move(w.id), std::move(w.name), std::move(w.kind), std::move(w.role)});
  return out;
}

DiscoveredWorkspaces from_context(records::WorkContext context) {
  return {.workspaces = {{std::move(context.business_id), std::move(context.billing.business_name), "team",
                          std::move(context.role)}},
          .as_member = true};
}

DiscoveredWorkspaces from_owned(records::OwnerBusinessesResp owned) {
  DiscoveredWorkspaces out{.as_member = false};
  for (auto& b : owned.businesses)
    out.workspaces.push_back({std::move(b.id), std::move(b.name), std::move(b.kind), "owner"});
  return out;
}

}  // namespace

util::Result<net::HttpResponse> BackendClient::discovery_get(const std::string& path,
                                                             const std::string& access_token) {
  net::HttpRequest request{.method = net::HttpMethod::Get, .url = url(path), .bearer_token = access_token};
  auto result = client_.send(request);
  if (!result) return util::err(result.error().text());
  return std::move(result).response();
}

util::Result<DiscoveredWorkspaces> BackendClient::workspaces_with_token(const std::string& access_token) {
  auto memberships = discovery_get("/v1/memberships", access_token);
  if (!memberships) return std::move(memberships).take_error();
  if (memberships->success()) {
    auto decoded = decode_body<records::Memberships>(*memberships);
    if (!decoded) return std::move(decoded).take_error();
    return from_memberships(std::move(*decoded));
  }
  if (memberships->status != 404) return util::err(status_err(*memberships));

  // An account without memberships may still record for the one business of its work context.
  auto context = discovery_get("/v1/work/context", access_token);
  if (!context) return std::move(context).take_error();
  if (context->success()) {
    auto decoded = decode_body<records::WorkContext>(*context);
    if (!decoded) return std::move(decoded).take_error();
    return from_context(std::move(*decoded));
  }

  auto owned = discovery_get("/v1/businesses/mine", access_token);
  if (!owned) return std::move(owned).take_error();
  if (!owned->success()) return util::err(status_err(*owned));
  auto decoded = decode_body<records::OwnerBusinessesResp>(*owned);
  if (!decoded) return std::move(decoded).take_error();
  return from_owned(std::move(*decoded));
}

util::Result<std::vector<auth::Workspace>> BackendClient::capture_workspaces() {
  auto token = access_token();
  if (!token) return std::move(token).take_error();
  auto found = workspaces_with_token(*token);
  if (!found && found.error().starts_with(kUnauthorized)) {
    auto fresh = refresh(*token);
    if (!fresh) return std::move(fresh).take_error();
    found = workspaces_with_token(*fresh);
  }
  if (!found) return std::move(found).take_error();
  return std::move(found->workspaces);
}

util::Result<nlohmann::ordered_json> BackendClient::work_request(
    std::string_view method, std::string_view path, net::NameValueList query,
    const std::optional<nlohmann::ordered_json>& body) {
  if (!net::is_http_token(method)) return util::err("invalid HTTP method");
  net::HttpRequest request{.url = url(path), .query = std::move(query)};
  if (method == "GET") {
    request.method = net::HttpMethod::Get;
  } else if (method == "POST") {
    request.method = net::HttpMethod::Post;
  } else if (method == "PUT") {
    request.method = net::HttpMethod::Put;
  } else if (method == "PATCH") {
    request.method = net::HttpMethod::Patch;
  } else if (method == "DELETE") {
    request.method = net::HttpMethod::Delete;
  } else {
    request.extension_method = std::string(method);
  }
  if (body) request.body = net::RawBody::json(json_body_text(*body));
  const std::string sent_url = request_url_text(request.url, request.query);
  auto response = authenticated_send(std::move(request));
  if (!response) return std::move(response).take_error();
  return read_json_answer_or_null(*response, sent_url);
}

}  // namespace syncing
