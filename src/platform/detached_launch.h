#pragma once
// Starting a desktop program that outlives nothing of ours: it is not waited for and leaves
// no zombie behind.
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace platform {

// Starts argv[0], looked up on `path_env`, with the given arguments and returns once it runs.
// Fails with "failed to start {program}: {reason}" when it is not found or cannot be executed.
util::Status launch_detached(const std::vector<std::string>& argv, std::string_view path_env);

}  // namespace platform
