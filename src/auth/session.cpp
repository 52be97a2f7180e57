#include "auth/session.h"

#include <nlohmann/json.hpp>
#include <set>

#include "util/json_mismatch.h"

namespace auth {
namespace {

using nlohmann::json;

struct DuplicateKey {
  std::string key;
};

using util::invalid_type;

util::Status read_string(const json& object, const char* key, std::string& out, bool required) {
  auto found = object.find(key);
  if (found == object.end()) {
    if (required) return util::err(std::string("missing field `") + key + "`");
    return {};
  }
  if (!found->is_string()) return util::err(invalid_type(*found, "a string"));
  out = found->get<std::string>();
  return {};
}

// An object with the four string keys, or an array of the four strings in order.
util::Result<Workspace> decode_workspace(const json& value) {
  Workspace workspace;
  std::string* fields[] = {&workspace.id, &workspace.name, &workspace.kind, &workspace.role};
  if (value.is_array()) {
    if (value.size() != 4)
      return util::err("invalid length " + std::to_string(value.size()) +
                       ", expected struct Workspace with 4 elements");
    for (std::size_t i = 0; i < 4; ++i) {
      if (!value[i].is_string()) return util::err(invalid_type(value[i], "a string"));
      *fields[i] = value[i].get<std::string>();
    }
    return workspace;
  }
  if (!value.is_object()) return util::err(invalid_type(value, "struct Workspace"));
  const char* keys[] = {"id", "name", "kind", "role"};
  for (std::size_t i = 0; i < 4; ++i) {
    if (auto status = read_string(value, keys[i], *fields[i], true); !status)
      return std::move(status).take_error();
  }
  return workspace;
}

util::Result<std::vector<Workspace>> decode_workspaces(const json& object) {
  std::vector<Workspace> out;
  auto found = object.find("workspaces");
  if (found == object.end()) return out;
  if (!found->is_array()) return util::err(invalid_type(*found, "a sequence"));
  for (const auto& entry : *found) {
    auto workspace = decode_workspace(entry);
    if (!workspace) return std::move(workspace).take_error();
    out.push_back(std::move(*workspace));
  }
  return out;
}

util::Status decode_view(const json& object, SessionView& view) {
  using Field = std::pair<const char*, std::string*>;
  for (auto [key, field] : std::initializer_list<Field>{{"email", &view.email},
                                                        {"display_name", &view.display_name},
                                                        {"username", &view.username},
                                                        {"account_type", &view.account_type},
                                                        {"user_id", &view.user_id}}) {
    if (auto status = read_string(object, key, *field, false); !status) return status;
  }
  if (auto found = object.find("business_id"); found != object.end() && !found->is_null()) {
    if (!found->is_string()) return util::err(invalid_type(*found, "a string"));
    view.business_id = found->get<std::string>();
  }
  auto workspaces = decode_workspaces(object);
  if (!workspaces) return std::move(workspaces).take_error();
  view.workspaces = std::move(*workspaces);
  return {};
}

// Parses JSON and refuses a key given twice in one object.
util::Result<json> parse_strict(std::string_view text) {
  std::vector<std::set<std::string>> open_objects;
  auto callback = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == json::parse_event_t::object_end) open_objects.pop_back();
    if (event == json::parse_event_t::key && !open_objects.back().insert(parsed.get<std::string>()).second)
      throw DuplicateKey{parsed.get<std::string>()};
    return true;
  };
  try {
    return json::parse(text, callback);
  } catch (const DuplicateKey& duplicate) {
    return util::err("duplicate field `" + duplicate.key + "`");
  } catch (const json::exception& error) {
    return util::err(error.what());
  }
}

}  // namespace

nlohmann::ordered_json to_json(const Workspace& workspace) {
  return {{"id", workspace.id}, {"name", workspace.name}, {"kind", workspace.kind}, {"role", workspace.role}};
}

nlohmann::ordered_json to_json(const SessionView& view) {
  nlohmann::ordered_json workspaces = nlohmann::ordered_json::array();
  for (const auto& workspace : view.workspaces) workspaces.push_back(to_json(workspace));
  nlohmann::ordered_json out;
  out["email"] = view.email;
  out["business_id"] = view.business_id ? nlohmann::ordered_json(*view.business_id) : nullptr;
  out["display_name"] = view.display_name;
  out["username"] = view.username;
  out["account_type"] = view.account_type;
  out["user_id"] = view.user_id;
  out["workspaces"] = std::move(workspaces);
  return out;
}

nlohmann::ordered_json to_json(const Session& session) {
  nlohmann::ordered_json out;
  out["access_token"] = session.access_token;
  out["refresh_token"] = session.refresh_token;
  auto view = to_json(session.view);
  for (auto& [key, value] : view.items()) out[key] = std::move(value);
  out["backend_url"] = session.backend_url;
  return out;
}

util::Result<std::string> encode_session(const Session& session) {
  try {
    return to_json(session).dump();
  } catch (const nlohmann::json::exception& error) {
    return util::err(error.what());
  }
}

util::Result<Session> decode_session(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed) return std::move(parsed).take_error();
  const json& object = *parsed;
  if (!object.is_object()) return util::err(invalid_type(object, "struct Session"));
  Session session;
  using Field = std::tuple<const char*, std::string*, bool>;
  for (auto [key, field, required] :
       std::initializer_list<Field>{{"access_token", &session.access_token, true},
                                    {"refresh_token", &session.refresh_token, true},
                                    {"backend_url", &session.backend_url, false}}) {
    if (auto status = read_string(object, key, *field, required); !status)
      return std::move(status).take_error();
  }
  if (auto status = decode_view(object, session.view); !status) return std::move(status).take_error();
  return session;
}

}  // namespace auth
