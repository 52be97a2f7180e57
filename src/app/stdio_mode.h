#pragma once

namespace app {

// Runs the whole process driven over standard streams (--ipc-stdio); returns the exit code.
int run_stdio();

}  // namespace app
