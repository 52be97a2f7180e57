#include <tuple>

#include "build_config.h"
#include "server/routes.h"
#include "util/record_codec.h"

namespace server {
namespace {

struct WhoamiReply {
  std::string app;
  std::string environment;
  std::string installation_id;
  std::string token;
  std::string version;

  static constexpr std::string_view record_name = "WhoamiReply";
  static constexpr auto record_fields() {
    using util::record::field;
    return std::tuple{field("app", &WhoamiReply::app), field("environment", &WhoamiReply::environment),
                      field("installation_id", &WhoamiReply::installation_id),
                      field("token", &WhoamiReply::token), field("version", &WhoamiReply::version)};
  }
};

}  // namespace

WhoamiAnswer whoami(const AppState& state, const std::optional<std::string>& origin) {
  if (is_web_page_origin(origin)) return {403, ""};
  const WhoamiReply reply{"orvalune", std::string(state.environment), state.installation_id, state.token,
                          build_config::kAppVersion};
  return {200, util::record::encode(reply)};
}

}  // namespace server
