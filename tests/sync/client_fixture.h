#pragma once
// A signed-in session against a FakeService, for the service client's tests.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "auth/auth_state.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"
#include "sync/backend_client.h"

namespace testing_client {

inline constexpr const char* kUserId = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";

struct ClientFixture {
  ClientFixture() { sign_in("a0", "r0"); }

  auth::Session session(std::string access, std::string refresh,
                        std::optional<std::string> business_id = "b1") const {
    return {.access_token = std::move(access),
            .refresh_token = std::move(refresh),
            .view = {.email = "a@example.com", .business_id = std::move(business_id), .user_id = kUserId},
            .backend_url = service.base_url()};
  }
  void sign_in(std::string access, std::string refresh, std::optional<std::string> business_id = "b1") {
    auto stored =
        auth->store(auth->epoch(), session(std::move(access), std::move(refresh), std::move(business_id)));
    if (!stored) throw std::runtime_error(stored.error());
  }
  syncing::BackendClient client() const { return syncing::BackendClient(service.base_url(), auth); }
  std::optional<auth::Session> stored() const { return auth->session(); }

  support::FakeService service;
  support::TempDir dir;
  std::shared_ptr<auth::AuthState> auth =
      auth::AuthState::load(dir.path() / "session.json", false, "", {.hosted_backend = [] { return false; }});
};

}  // namespace testing_client
