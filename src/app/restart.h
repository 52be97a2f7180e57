#pragma once
#include "util/result.h"

namespace app {

// Replaces the process image with a fresh start of the same executable and arguments. The
// caller releases the profile lock first, or the new process would find it busy and leave.
// Returns only on failure.
util::Status exec_self();

// Remembers the command line for exec_self; called once from main.
void remember_command_line(int argc, char** argv);

// Whether the remembered command line carries exactly "--autostart".
bool launched_at_login();

}  // namespace app
