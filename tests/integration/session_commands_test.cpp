#include <gtest/gtest.h>

#include <future>

#include "service_app.h"

using namespace itest;

namespace {

const char* kUpperUserId = "0B7E6A52-3F1D-4C11-9A53-6A1F2E9D4C01";

}  // namespace

TEST(Login, StoresTheSessionAndPicksTheOnlyMembership) {
  ServiceApp s;
  json answer = login_answer(kUpperUserId);
  answer["user"]["email"] = "";
  s.service.respond_once("POST", "/v1/auth/login", FakeResponse::json(200, answer));
  s.script_memberships(json::array({workspace(kTeamId)}));

  auto reply = s.call("login", {{"email", "ana.typed"}, {"password", "secret"}, {"businessId", nullptr}});
  ASSERT_TRUE(reply["ok"]) << reply;
  const json expected_view{{"email", "ana.typed"},
                           {"business_id", kTeamId},
                           {"display_name", "Ana"},
                           {"username", "ana"},
                           {"account_type", "employee"},
                           {"user_id", kUserId},
                           {"workspaces", {workspace(kTeamId)}}};
  EXPECT_EQ(reply["value"], expected_view);
  EXPECT_EQ(s.call("current_session")["value"], expected_view);

  auto login = s.service.requests("POST", "/v1/auth/login");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].body, R"({"email":"ana.typed","password":"secret"})");
  EXPECT_FALSE(login[0].header("authorization"));
  EXPECT_EQ(s.service.requests("GET", "/v1/memberships").at(0).header("authorization"), "Bearer access-1");

  auto file = s.session_file();
  EXPECT_EQ(file["access_token"], "access-1");
  EXPECT_EQ(file["refresh_token"], "refresh-1");
  EXPECT_EQ(file["user_id"], kUserId);
  EXPECT_EQ(file["business_id"], kTeamId);
  EXPECT_EQ(file["backend_url"], s.service.base_url());
}

TEST(Login, ChoosesTheWorkspace) {
  struct Case {
    const char* name;
    std::optional<std::string> answered;
    json argument;
    json memberships;  // null: the discovery fails, the owner list holds one business
    json expected;
  };
  const json two = json::array({workspace(kTeamId), workspace(kOtherTeamId)});
  const Case cases[] = {
      {"answer wins", kOtherTeamId, kTeamId, json::array({workspace(kTeamId)}), kOtherTeamId},
      {"argument", std::nullopt, kTeamId, two, kTeamId},
      {"two memberships", std::nullopt, nullptr, two, nullptr},
      {"owner list of one", std::nullopt, nullptr, nullptr, nullptr},
      {"discovery fails, argument kept", std::nullopt, kTeamId, json("fail"), kTeamId},
  };
  ServiceApp s;
  for (const auto& c : cases) {
    s.service.respond_once("POST", "/v1/auth/login",
                           FakeResponse::json(200, login_answer(kUserId, c.answered)));
    if (c.memberships.is_array()) {
      s.script_memberships(c.memberships);
    } else if (c.memberships.is_null()) {
      // No memberships and no work context: the businesses the account owns.
      s.service.respond_once("GET", "/v1/memberships", FakeResponse::json(404, {{"error", "none"}}));
      s.service.respond_once(
          "GET", "/v1/businesses/mine",
          FakeResponse::json(200, {{"businesses", {{{"id", kTeamId}, {"name", "Mine"}}}}}));
    } else {
      s.service.respond_once("GET", "/v1/memberships", FakeResponse::dropped());
    }
    auto reply = s.call("login", {{"email", "ana"}, {"password", "pw"}, {"businessId", c.argument}});
    ASSERT_TRUE(reply["ok"]) << c.name << reply;
    EXPECT_EQ(reply["value"]["business_id"], c.expected) << c.name;
    if (!c.memberships.is_array()) {
      const json expected_list =
          c.memberships.is_null()
              ? json::array({json{{"id", kTeamId}, {"name", "Mine"}, {"kind", ""}, {"role", "owner"}}})
              : json::array();
      EXPECT_EQ(reply["value"]["workspaces"], expected_list) << c.name;
    }
    EXPECT_EQ(s.session_file()["business_id"], c.expected) << c.name;
  }
  EXPECT_EQ(s.service.requests("POST", "/v1/auth/login").at(1).json()["business_id"], kTeamId);
}

TEST(Login, FailuresStoreNothing) {
  json no_user = login_answer();
  no_user.erase("user");
  struct Case {
    FakeResponse answer;
    std::string error_prefix;
  };
  const Case cases[] = {
      {FakeResponse::json(401, {{"error", "bad credentials"}}),
       R"(backend returned 401 Unauthorized: {"error":"bad credentials"})"},
      {FakeResponse::text(403, ""), "rejected: backend returned 403 Forbidden"},
      {FakeResponse::text(429, "slow down"), "backend returned 429 Too Many Requests: slow down"},
      {FakeResponse::json(200, no_user), "backend did not identify the account"},
      {FakeResponse::json(200, login_answer("not-a-uuid")), "backend returned an invalid account ID"},
      {FakeResponse::json(200, login_answer(kUserId, "ws-1")), "backend returned an invalid workspace ID"},
      {FakeResponse::dropped(), "network error: "},
      {FakeResponse::text(200, "{}"), ""},  // not a LoginResp: the decoder's words
  };
  ServiceApp s;
  for (const auto& c : cases) {
    s.service.respond_once("POST", "/v1/auth/login", c.answer);
    auto reply = s.call("login", {{"email", "ana"}, {"password", "pw"}});
    ASSERT_FALSE(reply["ok"]) << c.error_prefix;
    const std::string error = reply["error"];
    EXPECT_EQ(error.substr(0, c.error_prefix.size()), c.error_prefix) << error;
    if (c.error_prefix.starts_with("backend returned ") || c.error_prefix.starts_with("rejected")) {
      EXPECT_EQ(error, c.error_prefix);
    }
    EXPECT_EQ(s.call("current_session")["value"], nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(s.data_dir() / "session.json"));
  EXPECT_EQ(s.call("login", {{"email", "ana"}})["error"],
            "invalid args `password` for command `login`: command login missing required key password");
}

TEST(Login, ASignOutDuringTheRequestWins) {
  ServiceApp s;
  // The service holds its answer until the sign-out is through, however slow the machine.
  std::promise<void> signed_out;
  std::shared_future<void> released = signed_out.get_future().share();
  s.service.respond_with("POST", "/v1/auth/login", [released](const support::RecordedRequest&) {
    released.wait_for(std::chrono::seconds(60));
    return FakeResponse::json(200, login_answer());
  });
  s.app->send_line(
      json{{"id", "slow-login"}, {"cmd", "login"}, {"args", {{"email", "ana"}, {"password", "pw"}}}}.dump());
  ASSERT_TRUE(s.service.wait_for_requests(1, std::chrono::seconds(10)));
  const bool logged_out = s.call("logout")["ok"] == true;
  signed_out.set_value();
  EXPECT_TRUE(logged_out);
  EXPECT_EQ(s.app->wait_answer("slow-login")["error"], "session changed");
  EXPECT_EQ(s.call("current_session")["value"], nullptr);
  EXPECT_EQ(s.session_file(), nullptr);
}

TEST(Logout, SignsOutAndWritesTheSignedOutFile) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId)}))["ok"]);
  auto reply = s.call("logout");
  EXPECT_EQ(reply["ok"], true) << reply;
  EXPECT_EQ(reply["value"], nullptr);
  EXPECT_EQ(s.call("current_session")["value"], nullptr);
  EXPECT_EQ(s.session_file(), nullptr);
  EXPECT_EQ(s.call("refresh_capture_workspaces")["error"], "not logged in");
}

TEST(Logout, AFailedWriteHidesTheSession) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId)}))["ok"]);
  // A directory where the temporary file goes makes the write fail.
  std::filesystem::create_directories(s.data_dir() / "session.tmp" / "x");
  auto reply = s.call("logout");
  ASSERT_FALSE(reply["ok"]);
  EXPECT_NE(reply["error"], "session changed");
  EXPECT_EQ(s.session_file()["user_id"], kUserId);  // the file still holds it
  EXPECT_EQ(s.call("refresh_capture_workspaces")["error"], "not logged in");
  EXPECT_EQ(s.call("capture_storage_unavailable")["value"], false);
}

TEST(SelectCaptureWorkspace, StoresTheChoiceWithTheFreshList) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId), workspace(kOtherTeamId)}))["ok"]);

  s.script_memberships(json::array({workspace(kTeamId)}));
  EXPECT_EQ(s.call("select_capture_workspace", {{"businessId", kOtherTeamId}})["error"],
            "account is not a member of this workspace");
  EXPECT_EQ(s.session_file()["business_id"], nullptr);

  const json fresh = json::array({workspace(kTeamId, "family"), workspace(kOtherTeamId)});
  for (int i = 0; i < 2; ++i) {  // choosing the selected workspace again succeeds as well
    s.script_memberships(fresh);
    auto reply = s.call("select_capture_workspace", {{"businessId", kTeamId}});
    ASSERT_TRUE(reply["ok"]) << reply;
    EXPECT_EQ(reply["value"]["business_id"], kTeamId);
    EXPECT_EQ(reply["value"]["workspaces"], fresh);
  }
  EXPECT_EQ(s.session_file()["business_id"], kTeamId);
  EXPECT_EQ(s.session_file()["workspaces"], fresh);

  // Ids are compared as sent.
  s.script_memberships(fresh);
  std::string upper = kTeamId;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(ch));
  EXPECT_EQ(s.call("select_capture_workspace", {{"businessId", upper}})["error"],
            "account is not a member of this workspace");
}

TEST(RefreshCaptureWorkspaces, RefreshesTheTokenOnceAfterA401) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array())["ok"]);
  s.service.respond_once("GET", "/v1/memberships", FakeResponse::json(401, {{"error", "expired"}}));
  s.service.respond_once(
      "POST", "/v1/auth/refresh",
      FakeResponse::json(200, {{"access_token", "access-2"}, {"refresh_token", "refresh-2"}}));
  s.script_memberships(json::array({workspace(kTeamId)}));

  auto reply = s.call("refresh_capture_workspaces");
  ASSERT_TRUE(reply["ok"]) << reply;
  EXPECT_EQ(reply["value"], json::array({workspace(kTeamId)}));
  auto memberships = s.service.requests("GET", "/v1/memberships");
  ASSERT_EQ(memberships.size(), 3u);  // sign-in, attempt 1, attempt 2
  EXPECT_EQ(memberships[2].header("authorization"), "Bearer access-2");
  EXPECT_EQ(s.service.requests("POST", "/v1/auth/refresh").at(0).body, R"({"refresh_token":"refresh-1"})");
  EXPECT_EQ(s.session_file()["access_token"], "access-2");
  EXPECT_EQ(s.session_file()["workspaces"], json::array());  // the stored list is left alone
}

TEST(RefreshCaptureWorkspaces, ARefusedRefreshSignsOut) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId)}))["ok"]);
  s.service.respond_once("GET", "/v1/memberships", FakeResponse::json(401, {{"error", "expired"}}));
  s.service.respond_once("POST", "/v1/auth/refresh", FakeResponse::json(401, {{"error", "revoked"}}));

  EXPECT_EQ(s.call("refresh_capture_workspaces")["error"], "session expired, please sign in again");
  EXPECT_EQ(s.service.requests("GET", "/v1/memberships").size(), 2u);
  EXPECT_EQ(s.call("current_session")["value"], nullptr);
  EXPECT_EQ(s.session_file(), nullptr);
}

TEST(CaptureStorageUnavailable, FalseWhileTheStoreOpensElseWhatIsRecordedIsHeldAndWhy) {
  ServiceApp s;
  EXPECT_EQ(s.call("capture_storage_unavailable")["value"], false);  // signed out: no capture
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId)}))["ok"]);
  EXPECT_EQ(s.call("capture_storage_unavailable")["value"], false);
  ASSERT_TRUE(std::filesystem::exists(s.data_dir() / "captures" / "workspaces"));

  // Another identity whose directory cannot be made: "captures" is replaced by a file.
  std::filesystem::remove_all(s.data_dir() / "captures");
  std::ofstream(s.data_dir() / "captures") << "x";
  s.script_memberships(json::array({workspace(kTeamId), workspace(kOtherTeamId)}));
  ASSERT_TRUE(s.call("select_capture_workspace", {{"businessId", kOtherTeamId}})["ok"]);
  EXPECT_EQ(s.call("capture_storage_unavailable")["value"], (json{{"cause", "unavailable"}}));
}

TEST(Secrets, NoTokenOrPasswordReachesTheOutput) {
  ServiceApp s;
  const std::string password = "pw-Kd83jS0qLxQ";
  const std::vector<std::string> secrets{password, "acc-7f3e9b2d5c8a41e6", "ref-1c9d4e7a2b5f8036",
                                         "acc-2d8e5b1f9c4a7063", "ref-6b3f0a9d2e7c5148"};
  auto answer = login_answer(kUserId, kTeamId);
  answer["tokens"] = {{"access_token", secrets[1]}, {"refresh_token", secrets[2]}};
  s.service.respond_once("POST", "/v1/auth/login", FakeResponse::json(200, answer));
  s.script_memberships(json::array({workspace(kTeamId)}));
  std::vector<json> replies{s.call("login", {{"email", "ana"}, {"password", password}})};
  // An expired token is refreshed; then feedback goes up with the new one; then sign-out.
  s.service.respond_once("GET", "/v1/memberships", FakeResponse::json(401, {{"error", "expired"}}));
  s.service.respond_once(
      "POST", "/v1/auth/refresh",
      FakeResponse::json(200, {{"access_token", secrets[3]}, {"refresh_token", secrets[4]}}));
  s.script_memberships(json::array({workspace(kTeamId)}));
  replies.push_back(s.call("refresh_capture_workspaces"));
  s.service.respond_once("POST", "/v1/feedback", FakeResponse::json(201, {{"id", 1}}));
  replies.push_back(s.call("feedback_submit", {{"kind", "bug"},
                                               {"message", "slow"},
                                               {"email", "ana@example.test"},
                                               {"platform", "linux"},
                                               {"version", "1.7.22"},
                                               {"locale", "en"}}));
  replies.push_back(s.call("logout"));
  for (const auto& reply : replies) EXPECT_EQ(reply["ok"], true) << reply;
  ASSERT_EQ(s.service.requests("POST", "/v1/feedback").at(0).header("authorization"), "Bearer " + secrets[3]);
  EXPECT_EQ(s.app->close_and_wait(), 0);

  // The whole standard error (the log), and every answer the page got.
  std::string output = s.app->stderr_text();
  for (const auto& reply : replies) output += reply.dump();
  ASSERT_FALSE(s.app->stderr_text().empty());
  for (const auto& secret : secrets)
    EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in:\n" << output;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s.dir.path()))
    EXPECT_NE(entry.path().extension(), ".log") << "a log file the test does not read: " << entry.path();
}
