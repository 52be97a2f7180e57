#pragma once
// Requests to the hosted service that need no signed-in session: feedback (with the user's token
// when there is one) and the public privacy-app list. One attempt each, no token refresh.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/records/auth_records.h"
#include "util/result.h"

namespace syncing {

// POST base URL + "/v1/feedback" with `body`, bearer only when `access_token` is given; 20 s.
util::Status submit_feedback(std::string_view base_url, const std::optional<std::string>& access_token,
                             const nlohmann::ordered_json& body);

// GET base URL + "/v1/public/screenshot-privacy-apps" without a bearer; 15 s.
util::Result<std::vector<records::PrivacyAppCategory>> fetch_privacy_apps(std::string_view base_url);

}  // namespace syncing
