#include "commands/session_commands.h"

#include <algorithm>

#include "obs/log.h"
#include "sync/backend_client.h"
#include "sync/policy_refresh.h"
#include "sync/records/auth_records.h"
#include "tray/tray_menu.h"
#include "util/record_codec.h"
#include "util/uuid.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

std::optional<std::string> canonical_uuid(std::string_view text) {
  auto uuid = util::Uuid::parse(text);
  if (!uuid) return std::nullopt;
  return uuid->str();
}

util::Result<records::LoginResp> post_login(syncing::BackendClient& client, const records::LoginReq& body) {
  net::HttpRequest request{.method = net::HttpMethod::Post, .url = client.url("/v1/auth/login")};
  request.body = net::RawBody::json(util::record::encode(body));
  auto result = client.http().send(request);
  if (!result) return util::err(result.error().text());
  if (!result->success()) return util::err(syncing::status_err(result.response()));
  return util::record::decode<records::LoginResp>(result->body);
}

// The answer's workspace wins over the one asked for; a single membership is chosen by itself.
std::optional<std::string> chosen_workspace(const records::LoginResp& answer,
                                            const std::optional<std::string>& asked,
                                            const syncing::DiscoveredWorkspaces& found) {
  if (answer.business_id) return answer.business_id;
  if (asked) return asked;
  if (found.as_member && found.workspaces.size() == 1) return found.workspaces.front().id;
  return std::nullopt;
}

Answer login(const AppState& state, const Args& args) {
  auto email = args.required<std::string>("email");
  if (!email) return std::move(email).take_error();
  auto password = args.required<std::string>("password");
  if (!password) return std::move(password).take_error();
  auto business_id = args.optional<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();

  syncing::BackendClient client(state.backend_url, state.auth);
  auto answer = post_login(client, records::LoginReq{*email, *password, *business_id});
  if (!answer) {
    // The page says it in the person's words; the service's own are kept here.
    obs::log(obs::Level::warning, "session", "sign-in refused: " + answer.error());
    return std::move(answer).take_error();
  }
  if (!answer->user) return util::err("backend did not identify the account");
  auto user_id = canonical_uuid(answer->user->id);
  if (!user_id) return util::err("backend returned an invalid account ID");

  // Without the list the session still works; the interface reloads it later.
  auto found = client.workspaces_with_token(answer->tokens.access_token);
  syncing::DiscoveredWorkspaces workspaces = found ? std::move(*found) : syncing::DiscoveredWorkspaces{};

  std::optional<std::string> workspace_id;
  if (auto chosen = chosen_workspace(*answer, *business_id, workspaces)) {
    workspace_id = canonical_uuid(*chosen);
    if (!workspace_id) return util::err("backend returned an invalid workspace ID");
  }

  const auto& user = *answer->user;
  auth::Session session{.access_token = answer->tokens.access_token,
                        .refresh_token = answer->tokens.refresh_token,
                        .view = {.email = user.email.empty() ? *email : user.email,
                                 .business_id = workspace_id,
                                 .display_name = user.display_name,
                                 .username = user.username,
                                 .account_type = user.account_type,
                                 .user_id = *user_id,
                                 .workspaces = std::move(workspaces.workspaces)},
                        .backend_url = client.base_url()};
  auto view = session.view;
  if (auto stored = state.auth->store(client.epoch(), std::move(session)); !stored) {
    return std::move(stored).take_error();
  }
  return auth::to_json(view);
}

// A sign-out that could not be written leaves the session only hidden: recording stops here.
void pause_tracking(const AppState& state) {
  const auto identity = state.auth->capture_identity();
  (void)state.auth->when_current(identity.epoch,
                                 [&] { state.control->set_paused(true, identity.non_family_workspace); });
}

Answer logout(const AppState& state) {
  auto cleared = state.auth->clear(state.auth->epoch());
  if (cleared) return ordered_json();
  if (cleared.error() != auth::kSessionChanged) {
    pause_tracking(state);
    if (state.tray) state.tray->refresh();
  }
  return std::move(cleared).take_error();
}

Answer select_capture_workspace(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();

  syncing::BackendClient client(state.backend_url, state.auth);
  auto workspaces = client.capture_workspaces();
  if (!workspaces) return std::move(workspaces).take_error();
  const bool member = std::any_of(workspaces->begin(), workspaces->end(),
                                  [&](const auth::Workspace& w) { return w.id == *business_id; });
  if (!member) return util::err("account is not a member of this workspace");

  auto session = state.auth->session_at(client.epoch());
  if (!session) return util::err(auth::kSessionChanged);
  session->view.business_id = *business_id;
  session->view.workspaces = std::move(*workspaces);
  auto view = session->view;
  auto stored = state.auth->store_if(client.epoch(), std::move(*session),
                                     state.control->workspace_switch_check(client.epoch()));
  if (!stored) return std::move(stored).take_error();
  return auth::to_json(view);
}

Answer refresh_capture_workspaces(const AppState& state) {
  syncing::BackendClient client(state.backend_url, state.auth);
  auto workspaces = client.capture_workspaces();
  if (!workspaces) return std::move(workspaces).take_error();
  ordered_json list = ordered_json::array();
  for (const auto& w : *workspaces) list.push_back(auth::to_json(w));
  return list;
}

std::string_view cause_name(storage::HoldCause cause) {
  switch (cause) {
    case storage::HoldCause::no_room:
      return "no_room";
    case storage::HoldCause::quota:
      return "quota";
    case storage::HoldCause::disk_error:
      return "disk_error";
    case storage::HoldCause::unavailable:
      break;
  }
  return "unavailable";
}

// False while the current capture can be recorded; else true, or, while what is recorded is held
// in memory because the store cannot take it, {"cause": "no_room" | "quota" | "disk_error" |
// "unavailable"}, with "room_needed" (bytes) for no room where the file system tells it.
Answer capture_storage_unavailable(const AppState& state) {
  const bool opened = state.captures->try_current().ok();
  const auto problem = state.captures->problem();
  if (!problem) return ordered_json(!opened);
  ordered_json answer{{"cause", cause_name(problem->cause)}};
  if (problem->room_needed) answer["room_needed"] = *problem->room_needed;
  return answer;
}

// What the last quit could not keep of the recording held then: null, or {"rows", "from", "to"}
// (Unix seconds, null when not known; rows 0 when not known either).
Answer recording_lost_at_quit(const AppState& state) {
  (void)state.captures->try_current();  // takes back what the last quit kept for this capture
  const auto lost = state.captures->lost_at_last_quit();
  if (!lost) return ordered_json(nullptr);
  return ordered_json{{"rows", lost->rows},
                      {"from", lost->from ? ordered_json(*lost->from) : ordered_json(nullptr)},
                      {"to", lost->to ? ordered_json(*lost->to) : ordered_json(nullptr)}};
}

// Without an expected epoch: a refresh right after a confirmation sends nothing.
Answer apply_org_policy(const AppState& state) {
  auto refreshed = syncing::refresh_workspace_policy(*state.settings, *state.captures, *state.control,
                                                     state.auth, std::nullopt);
  if (!refreshed) return std::move(refreshed).take_error();
  return util::record::to_json(refreshed->status);
}

}  // namespace

void register_session_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("login", Kind::async, [&state](const Args& args) { return login(state, args); });
  dispatcher.add("logout", Kind::in_turn, [&state](const Args&) { return logout(state); });
  dispatcher.add("select_capture_workspace", Kind::async,
                 [&state](const Args& args) { return select_capture_workspace(state, args); });
  dispatcher.add("refresh_capture_workspaces", Kind::async,
                 [&state](const Args&) { return refresh_capture_workspaces(state); });
  dispatcher.add("capture_storage_unavailable", Kind::async,
                 [&state](const Args&) { return capture_storage_unavailable(state); });
  dispatcher.add("recording_lost_at_quit", Kind::async,
                 [&state](const Args&) { return recording_lost_at_quit(state); });
  dispatcher.add("apply_org_policy", Kind::async, [&state](const Args&) { return apply_org_policy(state); });
}

}  // namespace commands
