#pragma once
// Records of sign-in, token refresh and the public privacy-app list.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/record_codec.h"

namespace records {

// Body of POST "/v1/auth/login".
struct LoginReq {
  std::string email;
  std::string password;
  std::optional<std::string> business_id;  // left out of the body when absent

  static constexpr std::string_view record_name = "LoginReq";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("email", &LoginReq::email), field("password", &LoginReq::password),
                      field("business_id", &LoginReq::business_id, util::record::kOmitWhenAbsent)};
  }
};

struct TokenResp {
  std::string access_token;
  std::string refresh_token;

  static constexpr std::string_view record_name = "TokenResp";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("access_token", &TokenResp::access_token),
                      field("refresh_token", &TokenResp::refresh_token)};
  }
};

struct LoginUser {
  std::string id;
  std::string email;
  std::string username;
  std::string display_name;
  std::string account_type;

  static constexpr std::string_view record_name = "LoginUser";
  static constexpr auto record_fields() {
    using util::record::field;
    using util::record::kDefault;
    return std::tuple{field("id", &LoginUser::id), field("email", &LoginUser::email, kDefault),
                      field("username", &LoginUser::username, kDefault),
                      field("display_name", &LoginUser::display_name, kDefault),
                      field("account_type", &LoginUser::account_type, kDefault)};
  }
};

// Answer of the sign-in.
struct LoginResp {
  TokenResp tokens;
  std::optional<LoginUser> user;
  std::optional<std::string> business_id;

  static constexpr std::string_view record_name = "LoginResp";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("tokens", &LoginResp::tokens), field("user", &LoginResp::user),
                      field("business_id", &LoginResp::business_id)};
  }
};

// Body of POST "/v1/auth/refresh"; its answer is a TokenResp.
struct RefreshReq {
  std::string refresh_token;

  static constexpr std::string_view record_name = "RefreshReq";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("refresh_token", &RefreshReq::refresh_token)};
  }
};

struct PrivacyAppCategory {
  std::string key;
  std::vector<std::string> apps;

  bool operator==(const PrivacyAppCategory&) const = default;

  static constexpr std::string_view record_name = "PrivacyAppCategory";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("key", &PrivacyAppCategory::key), field("apps", &PrivacyAppCategory::apps)};
  }
};

// Answer of GET "/v1/public/screenshot-privacy-apps".
struct PrivacyAppsResp {
  std::vector<PrivacyAppCategory> categories;

  static constexpr std::string_view record_name = "PrivacyAppsResp";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("categories", &PrivacyAppsResp::categories)};
  }
};

}  // namespace records
