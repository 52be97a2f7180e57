#pragma once

namespace app {

// Runs the process with its GTK window and web view; returns the exit code.
int run_gtk(int argc, char** argv);

}  // namespace app
