#pragma once
// The test seam of the updater: points it at a test's own host, key and certificate authority,
// and installs into a file of the test's. Builds without test seams (every Release build) have
// no such function, so nothing can reach it there.
#include "build_config.h"

#if ORV_TEST_SEAMS
#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "sync/update/updater.h"

namespace app {

// `args`: optional strings "manifestUrl", "publicKey", "caFile", "installPath"; a member that is
// not a string is refused and the updater keeps its settings.
commands::Answer apply_updater_test_config(update::Updater& updater, const nlohmann::ordered_json& args);

}  // namespace app
#endif
