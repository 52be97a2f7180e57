#pragma once
// The test seam of the updater: points it at a test's own host, key and certificate authority,
// and installs into a file of the test's. Builds without test seams (every Release build) have
// no such function, so nothing can reach it there.
#include "build_config.h"

#if ORV_TEST_SEAMS
#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "update/updater.h"

namespace app {

// `args`: optional strings "manifestUrl", "publicKey", "caFile", "installPath" and optional
// milliseconds "manifestDeadlineMs", "releaseDeadlineMs", "slowWindowMs" (shorter limits, so a
// test of a slow host need not wait half a minute); a member of another type is refused and the
// updater keeps its settings.
commands::Answer apply_updater_test_config(update::Updater& updater, const nlohmann::ordered_json& args);

}  // namespace app
#endif
