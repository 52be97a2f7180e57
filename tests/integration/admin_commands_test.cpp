#include "integration/signed_in_app.h"

namespace integration {
namespace {

const json kEmployee = {
    {"employee", {{"id", "e1"}, {"email", "e@x.io"}, {"username", "eve"}, {"display_name", "Eve"}}}};

class AdminCommands : public SignedInApp {};

TEST_F(AdminCommands, BusinessesAskForAdminsAndFillAMissingKind) {
  service.respond_once("GET", "/v1/businesses/mine",
                       FakeResponse::json(200, {{"businesses",
                                                 {{{"name", "Acme"}, {"id", "b1"}, {"extra", 1}},
                                                  {{"id", "b2"}, {"name", "Home"}, {"kind", "family"}}}}}));
  start();
  EXPECT_EQ(value("admin_businesses").dump(),
            R"([{"id":"b1","name":"Acme","kind":""},{"id":"b2","name":"Home","kind":"family"}])");
  const auto request = only_request();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.raw_query, "include_admins=true");
}

TEST_F(AdminCommands, CreateSendsItsKeysInOrderAndLeavesOutMissingLogins) {
  service.respond_always("POST", "/v1/employees", FakeResponse::json(200, kEmployee));
  start();
  const json base = {{"businessId", "b1"}, {"displayName", " Eve "}, {"password", "pw"}};
  struct Case {
    json extra;
    std::string body;
  };
  const std::vector<Case> cases = {
      {{{"username", "eve"}},
       R"({"username":"eve","password":"pw","display_name":" Eve ","business_id":"b1"})"},
      {{{"email", "e@x.io"}, {"username", "eve"}},
       R"({"email":"e@x.io","username":"eve","password":"pw","display_name":" Eve ","business_id":"b1"})"},
      {{{"email", nullptr}}, R"({"password":"pw","display_name":" Eve ","business_id":"b1"})"},
  };
  for (const auto& c : cases) {
    json args = base;
    args.update(c.extra);
    EXPECT_EQ(value("admin_create_employee", args), kEmployee["employee"]);
    EXPECT_EQ(sent().back().body, c.body);
  }
  EXPECT_EQ(
      error("admin_create_employee", {{"businessId", "b1"}, {"displayName", "Eve"}}),
      "invalid args `password` for command `admin_create_employee`: command admin_create_employee missing "
      "required key password");
}

TEST_F(AdminCommands, UpdateSendsOnlyTheGivenKeysWithLoginsAsAPair) {
  service.respond_always("PATCH", "/v1/businesses/b1/employees/e1",
                         FakeResponse::json(200, {{"employee", {{"id", "e1"}, {"display_name", "Eve"}}}}));
  start();
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "{}"},
      {{{"email", "e@x.io"}}, R"({"email":"e@x.io","username":""})"},
      {{{"username", "eve"}}, R"({"email":"","username":"eve"})"},
      {{{"email", ""}}, R"({"email":"","username":""})"},
      {{{"password", "pw"}, {"displayName", "Eve"}}, R"({"display_name":"Eve","password":"pw"})"},
      {{{"password", "pw"}, {"username", "eve"}, {"displayName", "E"}, {"email", nullptr}},
       R"({"display_name":"E","email":"","password":"pw","username":"eve"})"},
  };
  for (const auto& [changes, body] : cases) {
    json args = {{"businessId", "b1"}, {"employeeId", "e1"}};
    args.update(changes);
    EXPECT_EQ(value("admin_update_employee", args).dump(),
              R"({"id":"e1","email":"","username":"","display_name":"Eve"})");
    EXPECT_EQ(sent().back().body, body) << changes.dump();
  }
}

TEST_F(AdminCommands, RemoveIgnoresTheAnswerBody) {
  service.respond_once("DELETE", "/v1/businesses/b1/employees/e1", FakeResponse::text(204, ""));
  service.respond_once("DELETE", "/v1/businesses/b1/employees/e1", FakeResponse::text(200, "{not json"));
  start();
  EXPECT_EQ(value("admin_remove_employee", {{"businessId", "b1"}, {"employeeId", "e1"}}), nullptr);
  EXPECT_EQ(value("admin_remove_employee", {{"businessId", "b1"}, {"employeeId", "e1"}}), nullptr);
}

TEST_F(AdminCommands, IdsTravelAsSingleSegmentsAndDotSegmentsAreRefused) {
  service.respond_always("DELETE", support::PathMatch::prefix("/v1/"), FakeResponse::text(204, ""));
  start();
  EXPECT_EQ(value("admin_remove_employee", {{"businessId", "b1"}, {"employeeId", "../../auth/refresh"}}),
            nullptr);
  EXPECT_EQ(value("admin_remove_employee", {{"businessId", "a/b?c"}, {"employeeId", "e%1"}}), nullptr);
  auto all = sent();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].raw_path, "/v1/businesses/b1/employees/..%2F..%2Fauth%2Frefresh");
  EXPECT_EQ(all[1].raw_path, "/v1/businesses/a%2Fb%3Fc/employees/e%251");

  const std::vector<std::tuple<std::string, std::string, std::string>> refused = {
      {"..", "e1", "invalid business ID"},
      {"b1", ".", "invalid employee ID"},
      {"", "e1", "invalid business ID"},
      {"b1", "", "invalid employee ID"}};
  for (const auto& [business, employee, text] : refused) {
    EXPECT_EQ(error("admin_remove_employee", {{"businessId", business}, {"employeeId", employee}}), text);
    EXPECT_EQ(error("admin_update_employee", {{"businessId", business}, {"employeeId", employee}}), text);
  }
  EXPECT_EQ(sent().size(), 2u);
}

}  // namespace
}  // namespace integration
