#pragma once
// The real binary wired to a FakeService, with helpers that script the sign-in answers.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace itest {

using json = nlohmann::ordered_json;
using support::FakeResponse;

inline constexpr const char* kUserId = "0b7e6a52-3f1d-4c11-9a53-6a1f2e9d4c01";
inline constexpr const char* kTeamId = "5d0c4b1e-8a7f-4e22-b6c3-1f0e9a8d7c02";
inline constexpr const char* kOtherTeamId = "9e1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a03";

inline json workspace(const std::string& id, const std::string& kind = "team",
                      const std::string& role = "member") {
  return json{{"id", id}, {"name", "Ws " + id.substr(0, 4)}, {"kind", kind}, {"role", role}};
}

inline json login_answer(const std::string& user_id = kUserId, std::optional<std::string> business_id = {}) {
  json answer{{"tokens", {{"access_token", "access-1"}, {"refresh_token", "refresh-1"}}},
              {"user",
               {{"id", user_id},
                {"email", "ana@example.test"},
                {"username", "ana"},
                {"display_name", "Ana"},
                {"account_type", "employee"}}}};
  if (business_id) answer["business_id"] = *business_id;
  return answer;
}

struct ServiceApp {
  support::TempDir dir;
  support::FakeService service;
  std::optional<support::IpcProcess> app;

  explicit ServiceApp(const json& settings = nullptr, std::map<std::string, std::string> env = {}) {
    if (!settings.is_null()) {
      std::filesystem::create_directories(data_dir());
      std::ofstream(data_dir() / "settings.json") << settings.dump();
    }
    app.emplace(support::IpcEnvironment{.root = dir.path(), .backend_url = service.base_url(), .extra = env});
  }

  std::filesystem::path data_dir() const { return dir.path() / "data" / "com.halvoric.vemtotracking"; }
  json session_file() const {
    auto text = util::read_file(data_dir() / "session.json");
    return text ? json::parse(*text) : json("unreadable");
  }
  json call(const std::string& name, const json& args = json::object()) { return app->call(name, args); }

  void script_memberships(const json& workspaces) {
    service.respond_once("GET", "/v1/memberships", FakeResponse::json(200, {{"workspaces", workspaces}}));
  }
  // Signs in as kUserId with the given memberships; the answer is the session view.
  json sign_in(const json& workspaces, std::optional<std::string> business_id = {}) {
    service.respond_once("POST", "/v1/auth/login",
                         FakeResponse::json(200, login_answer(kUserId, business_id)));
    script_memberships(workspaces);
    return call("login", {{"email", "ana"}, {"password", "pw"}});
  }
};

}  // namespace itest
