#include "commands/feedback_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "commands/service_client.h"
#include "sync/public_requests.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

// An object of the named string arguments; keys are the argument names, written in the order given.
template <std::size_t N>
util::Result<ordered_json> string_object(const Args& args, const std::array<const char*, N>& keys) {
  ordered_json out = ordered_json::object();
  for (const char* key : keys) {
    auto value = args.required<std::string>(key);
    if (!value) return std::move(value).take_error();
    out[key] = std::move(*value);
  }
  return out;
}

// Without a signed-in user the commands that only read or report answer locally.
bool signed_in(const AppState& state) {
  return state.auth->session().has_value();
}

Answer null_or_error(util::Status status) {
  if (!status) return std::move(status).take_error();
  return ordered_json();
}

Answer feedback_submit(const AppState& state, const Args& args) {
  auto read = string_object(args, std::array{"kind", "message", "email", "platform", "version", "locale"});
  if (!read) return std::move(read).take_error();
  // Keys in alphabetical order.
  const ordered_json body = {{"email", (*read)["email"]},       {"kind", (*read)["kind"]},
                             {"locale", (*read)["locale"]},     {"message", (*read)["message"]},
                             {"platform", (*read)["platform"]}, {"version", (*read)["version"]}};
  std::optional<std::string> token;
  if (auto session = state.auth->session()) token = std::move(session->access_token);
  return null_or_error(syncing::submit_feedback(util::backend_base_url(), token, body));
}

Answer feedback_mine(const AppState& state) {
  if (!signed_in(state)) return ordered_json{{"feedback", ordered_json::array()}, {"unread", 0}};
  auto client = service_client(state);
  return client.fetch_my_feedback();
}

Answer feedback_seen(const AppState& state) {
  if (!signed_in(state)) return ordered_json();
  auto client = service_client(state);
  return null_or_error(client.mark_feedback_seen());
}

Answer messages_fetch(const AppState& state, const Args& args) {
  auto read = string_object(args, std::array{"platform", "version", "locale"});
  if (!read) return std::move(read).take_error();
  if (!signed_in(state)) return ordered_json{{"messages", ordered_json::array()}};
  auto client = service_client(state);
  return client.fetch_messages((*read)["platform"].get_ref<const std::string&>(),
                               (*read)["version"].get_ref<const std::string&>(),
                               (*read)["locale"].get_ref<const std::string&>());
}

Answer message_event(const AppState& state, const Args& args) {
  auto read = string_object(args, std::array{"id", "event", "platform", "version", "locale"});
  if (!read) return std::move(read).take_error();
  if (!signed_in(state)) return ordered_json();
  const ordered_json body = {{"event", (*read)["event"]},
                             {"locale", (*read)["locale"]},
                             {"platform", (*read)["platform"]},
                             {"version", (*read)["version"]}};
  auto client = service_client(state);
  return null_or_error(client.message_event((*read)["id"].get_ref<const std::string&>(), body));
}

Answer message_respond(const AppState& state, const Args& args) {
  auto id = args.required<std::string>("id");
  if (!id) return std::move(id).take_error();
  auto answers = args.required<ordered_json>("answers");
  if (!answers) return std::move(answers).take_error();
  auto read = string_object(args, std::array{"platform", "version", "locale"});
  if (!read) return std::move(read).take_error();
  const ordered_json body = {{"answers", std::move(*answers)},
                             {"locale", (*read)["locale"]},
                             {"platform", (*read)["platform"]},
                             {"version", (*read)["version"]}};
  auto client = service_client(state);
  return null_or_error(client.respond_message(*id, body));
}

}  // namespace

void register_feedback_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("feedback_submit", Kind::async,
                 [&state](const Args& args) { return feedback_submit(state, args); });
  dispatcher.add("feedback_mine", Kind::async, [&state](const Args&) { return feedback_mine(state); });
  dispatcher.add("feedback_seen", Kind::async, [&state](const Args&) { return feedback_seen(state); });
  dispatcher.add("messages_fetch", Kind::async,
                 [&state](const Args& args) { return messages_fetch(state, args); });
  dispatcher.add("message_event", Kind::async,
                 [&state](const Args& args) { return message_event(state, args); });
  dispatcher.add("message_respond", Kind::async,
                 [&state](const Args& args) { return message_respond(state, args); });
}

}  // namespace commands
