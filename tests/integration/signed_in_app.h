#pragma once
// The real binary against a FakeService, signed in (or not) through a "session.json" written into
// the profile before start.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_service.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"

namespace integration {

using json = nlohmann::ordered_json;
using support::FakeResponse;
using support::RecordedRequest;

inline constexpr const char* kUserId = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";

class SignedInApp : public ::testing::Test {
 protected:
  // Starts the process; with `access_token` a session with that token (refresh token "r0") is in place.
  void start(std::optional<std::string> access_token = "a0", std::string backend_url = "") {
    const auto profile = dir.path() / "data" / "com.halvoric.vemtotracking";
    std::filesystem::create_directories(profile);
    std::filesystem::permissions(profile, std::filesystem::perms::owner_all);
    if (access_token) {
      const json session = {{"access_token", *access_token}, {"refresh_token", "r0"},
                            {"email", "owner@example.com"},  {"business_id", nullptr},
                            {"display_name", "Owner"},       {"username", "owner"},
                            {"account_type", "owner"},       {"user_id", kUserId},
                            {"workspaces", json::array()},   {"backend_url", service.base_url()}};
      std::ofstream(profile / "session.json") << session.dump();
    }
    app.emplace(support::IpcEnvironment{
        .root = dir.path(), .backend_url = backend_url.empty() ? service.base_url() : backend_url});
  }

  // The value of a successful call; fails the test on an error answer.
  json value(const std::string& cmd, const json& args = json::object()) {
    auto answer = app->call(cmd, args);
    EXPECT_EQ(answer["ok"], true) << cmd << ": " << answer.dump();
    return answer["value"];
  }
  // The error text of a failed call; fails the test on a success.
  std::string error(const std::string& cmd, const json& args = json::object()) {
    auto answer = app->call(cmd, args);
    EXPECT_EQ(answer["ok"], false) << cmd << ": " << answer.dump();
    return answer.value("error", std::string());
  }

  // The requests the commands made (the refresh included).
  std::vector<RecordedRequest> sent() const { return service.requests(); }
  RecordedRequest only_request() const {
    auto all = sent();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? RecordedRequest{} : all.front();
  }

  support::FakeService service;
  support::TempDir dir;
  std::optional<support::IpcProcess> app;
};

}  // namespace integration
