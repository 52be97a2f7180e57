#include "auth/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

auth::Session sample_session() {
  return {.access_token = "acc\"ess",
          .refresh_token = "ref/resh",
          .view = {.email = "zoë@example.com",
                   .business_id = std::nullopt,
                   .display_name = "Zoë\n",
                   .username = "zoe",
                   .account_type = "employee",
                   .user_id = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b",
                   .workspaces = {{"w1", "Team One", "team", "member"}, {"w2", "Home", "family", "owner"}}},
          .backend_url = "https://api.example.test"};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

}  // namespace

TEST(SessionFile, WritesExactCompactBytesWithPrivateMode) {
  support::TempDir dir;
  auto path = dir.path() / "session.json";
  // A temporary file left behind wider by an earlier run must not widen the new file.
  write_text(dir.path() / "session.tmp", "stale");
  ASSERT_EQ(::chmod((dir.path() / "session.tmp").c_str(), 0666), 0);

  ASSERT_TRUE(auth::write_session_file(path, sample_session()));
  EXPECT_EQ(*util::read_file(path),
            R"({"access_token":"acc\"ess","refresh_token":"ref/resh","email":"zoë@example.com",)"
            R"("business_id":null,"display_name":"Zoë\n","username":"zoe","account_type":"employee",)"
            R"("user_id":"6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b","workspaces":[{"id":"w1","name":"Team One",)"
            R"("kind":"team","role":"member"},{"id":"w2","name":"Home","kind":"family","role":"owner"}],)"
            R"("backend_url":"https://api.example.test"})");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "session.tmp"));

  auto back = auth::read_session_file(path);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, sample_session());

  ASSERT_TRUE(auth::write_session_file(path, std::nullopt));
  EXPECT_EQ(*util::read_file(path), "null");
  EXPECT_FALSE(auth::read_session_file(path));
}

TEST(SessionFile, DecodingRules) {
  const std::string tokens = R"("access_token":"a","refresh_token":"r")";
  struct Case {
    std::string text;
    bool decodes;
  };
  const Case cases[] = {
      {"{" + tokens + "}", true},  // every view key and backend_url default
      {"{" + tokens + R"(,"business_id":"b1","extra":{"x":1}} )" + "\n", true},
      {"{" + tokens + R"(,"workspaces":[["w","n","team","admin"]]})", true},
      {"{" + tokens + R"(,"workspaces":[{"id":"w","name":"n","kind":"team"}]})", false},  // no role
      {"{" + tokens + R"(,"workspaces":[["w","n","team"]]})", false},
      {R"({"access_token":"a"})", false},
      {"{" + tokens + R"(,"email":"x","email":"y"})", false},
      {"{" + tokens + R"(,"email":null})", false},
      {"{" + tokens + R"(,"workspaces":null})", false},
      {"{" + tokens + "} {}", false},
      {"{" + tokens + ",\"email\":\"bad\xff\"}", false},  // not UTF-8
      {"null", false},
      {"[]", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(auth::decode_session(c.text).ok(), c.decodes) << c.text;

  auto minimal = auth::decode_session("{" + tokens + R"(,"business_id":null})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->backend_url, "");
  EXPECT_FALSE(minimal->view.business_id);
  EXPECT_EQ(auth::decode_session("{" + tokens + R"(,"email":"x","email":"y"})").error(),
            "duplicate field `email`");
  EXPECT_EQ(auth::decode_session(R"({"refresh_token":"r"})").error(), "missing field `access_token`");
  EXPECT_NE(auth::decode_session("null").error().find("struct Session"), std::string::npos);
  // The same mismatch wording as every other JSON reader of the system.
  EXPECT_EQ(auth::decode_session("{" + tokens + R"(,"email":5})").error(),
            "invalid type: integer `5`, expected a string");
}

TEST(SessionFile, FailedRenameKeepsTheOldFileAndRemovesTheTemporary) {
  support::TempDir dir;
  auto path = dir.path() / "session.json";
  std::filesystem::create_directories(path / "occupied");  // rename over a full directory fails
  auto status = auth::write_session_file(path, sample_session());
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("rename"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path / "occupied"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "session.tmp"));
}
