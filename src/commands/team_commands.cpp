#include "commands/team_commands.h"

#include <string>
#include <vector>

#include "commands/record_answer.h"
#include "commands/service_client.h"
#include "sync/records/team_records.h"

namespace commands {
namespace {

Answer admin_list_teams(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto client = service_client(state);
  return record_answer(client.list_workspace_teams(*business_id));
}

Answer admin_team_members(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto client = service_client(state);
  return record_answer(client.list_workspace_team_members(*business_id));
}

Answer admin_save_team(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto team_id = args.optional<std::string>("teamId");
  if (!team_id) return std::move(team_id).take_error();
  auto name = args.required<std::string>("name");
  if (!name) return std::move(name).take_error();
  auto member_ids = args.required<std::vector<std::string>>("memberIds");
  if (!member_ids) return std::move(member_ids).take_error();
  auto client = service_client(state);
  return record_answer(client.save_workspace_team(
      *business_id, *team_id ? std::optional<std::string_view>(**team_id) : std::nullopt, *name,
      *member_ids));
}

Answer admin_delete_team(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto team_id = args.required<std::string>("teamId");
  if (!team_id) return std::move(team_id).take_error();
  auto client = service_client(state);
  if (auto deleted = client.delete_workspace_team(*business_id, *team_id); !deleted)
    return std::move(deleted).take_error();
  return nlohmann::ordered_json();
}

}  // namespace

void register_team_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("admin_list_teams", Kind::async,
                 [&state](const Args& args) { return admin_list_teams(state, args); });
  dispatcher.add("admin_team_members", Kind::async,
                 [&state](const Args& args) { return admin_team_members(state, args); });
  dispatcher.add("admin_save_team", Kind::async,
                 [&state](const Args& args) { return admin_save_team(state, args); });
  dispatcher.add("admin_delete_team", Kind::async,
                 [&state](const Args& args) { return admin_delete_team(state, args); });
}

}  // namespace commands
