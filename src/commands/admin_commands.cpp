#include "commands/admin_commands.h"

#include <optional>
#include <string>

#include "commands/record_answer.h"
#include "commands/service_client.h"
#include "sync/records/employee_records.h"
#include "sync/records/workspace_records.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

struct EmployeeChanges {
  std::optional<std::string> display_name;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> password;
};

// Only the given keys, in alphabetical order; "email" and "username" travel as a pair, the one
// not given as "".
ordered_json employee_update_body(const EmployeeChanges& changes) {
  ordered_json body = ordered_json::object();
  if (changes.display_name) body["display_name"] = *changes.display_name;
  if (changes.email || changes.username) body["email"] = changes.email.value_or("");
  if (changes.password) body["password"] = *changes.password;
  if (changes.email || changes.username) body["username"] = changes.username.value_or("");
  return body;
}

Answer admin_businesses(const AppState& state) {
  auto client = service_client(state);
  return record_answer(client.owner_businesses());
}

Answer admin_create_employee(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto display_name = args.required<std::string>("displayName");
  if (!display_name) return std::move(display_name).take_error();
  auto email = args.optional<std::string>("email");
  if (!email) return std::move(email).take_error();
  auto username = args.optional<std::string>("username");
  if (!username) return std::move(username).take_error();
  auto password = args.required<std::string>("password");
  if (!password) return std::move(password).take_error();

  const records::CreateEmployeeReq request{
      .email = *email ? std::optional<std::string_view>(**email) : std::nullopt,
      .username = *username ? std::optional<std::string_view>(**username) : std::nullopt,
      .password = *password,
      .display_name = *display_name,
      .business_id = *business_id};
  auto client = service_client(state);
  return record_answer(client.owner_create_employee(request));
}

Answer admin_update_employee(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto employee_id = args.required<std::string>("employeeId");
  if (!employee_id) return std::move(employee_id).take_error();
  EmployeeChanges changes;
  for (auto [key, slot] :
       {std::pair{"displayName", &changes.display_name}, std::pair{"email", &changes.email},
        std::pair{"username", &changes.username}, std::pair{"password", &changes.password}}) {
    auto value = args.optional<std::string>(key);
    if (!value) return std::move(value).take_error();
    *slot = std::move(*value);
  }
  auto client = service_client(state);
  return record_answer(
      client.owner_update_employee(*business_id, *employee_id, employee_update_body(changes)));
}

Answer admin_remove_employee(const AppState& state, const Args& args) {
  auto business_id = args.required<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();
  auto employee_id = args.required<std::string>("employeeId");
  if (!employee_id) return std::move(employee_id).take_error();
  auto client = service_client(state);
  if (auto removed = client.owner_remove_employee(*business_id, *employee_id); !removed)
    return std::move(removed).take_error();
  return ordered_json();
}

}  // namespace

void register_admin_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("admin_businesses", Kind::async, [&state](const Args&) { return admin_businesses(state); });
  dispatcher.add("admin_create_employee", Kind::async,
                 [&state](const Args& args) { return admin_create_employee(state, args); });
  dispatcher.add("admin_update_employee", Kind::async,
                 [&state](const Args& args) { return admin_update_employee(state, args); });
  dispatcher.add("admin_remove_employee", Kind::async,
                 [&state](const Args& args) { return admin_remove_employee(state, args); });
}

}  // namespace commands
