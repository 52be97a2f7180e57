#pragma once
#include "shell/activation_token.h"

namespace app {

// Runs the process with its GTK window and web view, with the launch's activation tokens taken
// from the environment at start; returns the exit code.
int run_gtk(int argc, char** argv, const shell::LaunchTokens& launch_tokens);

}  // namespace app
