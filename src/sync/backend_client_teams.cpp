// The team operations of BackendClient.
#include <string>

#include <fmt/format.h>

#include "sync/backend_client.h"
#include "sync/json_answer.h"
#include "sync/records/team_records.h"
#include "util/uuid.h"

namespace syncing {
namespace {

util::Result<std::string> canonical_id(std::string_view text, const char* error) {
  auto id = util::Uuid::parse(text);
  if (!id) return util::err(error);
  return id->str();
}

util::Result<std::string> canonical_business(std::string_view text) {
  return canonical_id(text, "invalid business ID");
}

util::Result<std::string> canonical_team(std::string_view text) {
  return canonical_id(text, "invalid team ID");
}

// Hands `value` back only while `epoch` is still the current identity.
template <class T>
util::Result<T> while_current(auth::AuthState& auth, std::uint64_t epoch, util::Result<T> value) {
  if (!value) return value;
  return auth.when_current(epoch, [&]() -> T { return std::move(*value); });
}

}  // namespace

util::Result<std::vector<records::WorkspaceTeam>> BackendClient::list_workspace_teams(
    std::string_view business_id) {
  auto business = canonical_business(business_id);
  if (!business) return std::move(business).take_error();
  auto answer = request_json<records::TeamsResponse>(*this, net::HttpMethod::Get,
                                                     fmt::format("/v1/businesses/{}/teams", *business));
  if (!answer) return std::move(answer).take_error();
  return while_current(auth(), epoch(),
                       util::Result<std::vector<records::WorkspaceTeam>>(std::move(answer->teams)));
}

util::Result<std::vector<records::WorkspaceTeamMember>> BackendClient::list_workspace_team_members(
    std::string_view business_id) {
  auto business = canonical_business(business_id);
  if (!business) return std::move(business).take_error();
  auto answer = request_json<records::MembersResponse>(*this, net::HttpMethod::Get,
                                                       fmt::format("/v1/businesses/{}/employees", *business));
  if (!answer) return std::move(answer).take_error();
  return while_current(auth(), epoch(),
                       util::Result<std::vector<records::WorkspaceTeamMember>>(std::move(answer->employees)));
}

util::Result<records::WorkspaceTeam> BackendClient::save_workspace_team(
    std::string_view business_id, std::optional<std::string_view> team_id, std::string_view name,
    const std::vector<std::string>& member_ids) {
  auto business = canonical_business(business_id);
  if (!business) return std::move(business).take_error();
  std::string path = fmt::format("/v1/businesses/{}/teams", *business);
  net::HttpMethod method = net::HttpMethod::Post;
  if (team_id) {
    auto team = canonical_team(*team_id);
    if (!team) return std::move(team).take_error();
    path += "/" + *team;
    method = net::HttpMethod::Put;
  }
  nlohmann::ordered_json body = {{"member_ids", member_ids}, {"name", name}};
  auto answer = request_json<records::WorkspaceTeam>(*this, method, path, {}, json_body_text(body));
  return while_current(auth(), epoch(), std::move(answer));
}

util::Status BackendClient::delete_workspace_team(std::string_view business_id, std::string_view team_id) {
  auto business = canonical_business(business_id);
  if (!business) return std::move(business).take_error();
  auto team = canonical_team(team_id);
  if (!team) return std::move(team).take_error();
  auto response = authenticated_request(net::HttpMethod::Delete,
                                        fmt::format("/v1/businesses/{}/teams/{}", *business, *team));
  if (!response) return std::move(response).take_error();
  return auth().when_current(epoch(), [] {});
}

}  // namespace syncing
