#include "commands/privacy_commands.h"

#include "settings/privacy_apps.h"
#include "sync/public_requests.h"
#include "util/endpoint.h"
#include "util/record_codec.h"

namespace commands {
namespace {

std::vector<records::PrivacyAppCategory> baked_privacy_apps() {
  std::vector<records::PrivacyAppCategory> out;
  for (const auto& category : settings::DEFAULT_PRIVACY_APPS)
    out.push_back({std::string(category.key), {category.apps.begin(), category.apps.end()}});
  return out;
}

}  // namespace

std::vector<records::PrivacyAppCategory> fetch_privacy_apps_or_baked() {
  // Why the fetch failed does not matter to the settings screen: it gets the built-in list.
  auto fetched = syncing::fetch_privacy_apps(util::backend_base_url());
  if (!fetched || fetched->empty()) return baked_privacy_apps();
  return std::move(*fetched);
}

void register_privacy_commands(Dispatcher& dispatcher, const AppState&) {
  dispatcher.add("privacy_apps", Kind::async,
                 [](const Args&) -> Answer { return util::record::to_json(fetch_privacy_apps_or_baked()); });
}

}  // namespace commands
