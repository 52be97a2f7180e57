#include "app/updater_test_config.h"

#if ORV_TEST_SEAMS
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace app {

commands::Answer apply_updater_test_config(update::Updater& updater, const nlohmann::ordered_json& args) {
  update::UpdaterConfig config;
  std::string install_path;
  for (auto [key, field] :
       {std::pair{"manifestUrl", &config.manifest_url}, std::pair{"publicKey", &config.public_key},
        std::pair{"caFile", &config.ca_file}, std::pair{"installPath", &install_path}}) {
    auto it = args.find(key);
    if (it != args.end() && !it->is_string())
      return util::err(std::string("test:updater_config: ") + key + " must be a string");
    if (it != args.end()) *field = it->get<std::string>();
  }
  config.install_path = install_path;
  for (auto [key, field] : {std::pair{"manifestDeadlineMs", &config.manifest_limits.deadline},
                            std::pair{"releaseDeadlineMs", &config.release_limits.deadline},
                            std::pair{"slowWindowMs", &config.release_limits.slow_window}}) {
    auto it = args.find(key);
    if (it != args.end() && !(it->is_number_unsigned() && it->get<std::uint64_t>() > 0))
      return util::err(std::string("test:updater_config: ") + key + " must be a positive whole number");
    if (it != args.end()) *field = std::chrono::milliseconds(it->get<std::int64_t>());
  }
  updater.set_config(std::move(config));
  return nlohmann::ordered_json();
}

}  // namespace app
#endif
