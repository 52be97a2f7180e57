#include "sync/records/employee_records.h"

#include <gtest/gtest.h>

namespace {

using namespace records;
using util::record::decode;
using util::record::encode;

TEST(EmployeeAccountRecords, WritesCreateRequestWithOnlyTheGivenLogins) {
  const std::string password = "s3cret", name = "Dee", business = "b1", email = "d@x", username = "";
  EXPECT_EQ(encode(CreateEmployeeReq{.password = password, .display_name = name, .business_id = business}),
            R"({"password":"s3cret","display_name":"Dee","business_id":"b1"})");
  EXPECT_EQ(encode(CreateEmployeeReq{email, username, password, name, business}),
            R"({"email":"d@x","username":"","password":"s3cret","display_name":"Dee","business_id":"b1"})");
  EXPECT_EQ(encode(CreateEmployeeReq{
                .username = "dee", .password = password, .display_name = name, .business_id = business}),
            R"({"username":"dee","password":"s3cret","display_name":"Dee","business_id":"b1"})");
}

TEST(EmployeeAccountRecords, ReadsAnswersWithEmptyTextsForMissingKeys) {
  for (const char* body : {"{}", R"({"employee": {}})", "[]", R"({"employee": []})"}) {
    auto answer = decode<CreateEmployeeResp>(body);
    ASSERT_TRUE(answer) << body << ": " << answer.error();
    EXPECT_EQ(encode(answer->employee), R"({"id":"","email":"","username":"","display_name":""})") << body;
  }
  auto full = decode<CreateEmployeeResp>(
      R"({"employee": {"role": "member", "id": "u9", "email": "e", "username": "n", "display_name": "N",
                       "team_ids": []}, "ok": true})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(encode(full->employee), R"({"id":"u9","email":"e","username":"n","display_name":"N"})");
}

TEST(EmployeeAccountRecords, RefusesBrokenAnswers) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"employee": {"email": null}})", "invalid type: null, expected a string at line 1 column 27"},
      {R"({"employee": null})", "invalid type: null, expected struct CreatedEmployee at line 1 column 17"},
      {R"({"employee": {"id": "a", "id": "b"}})", "duplicate field `id` at line 1 column 29"},
      {R"({"employee": {}} {})", "trailing characters at line 1 column 18"},
      {R"()", "EOF while parsing a value at line 1 column 0"},
      {R"({"employee": ["a", "b", "c", "d", "e"]})", "trailing characters at line 1 column 35"},
  };
  for (const auto& [body, expected] : cases) {
    auto answer = decode<CreateEmployeeResp>(body);
    ASSERT_FALSE(answer) << body;
    EXPECT_EQ(answer.error(), expected);
  }
}

}  // namespace
