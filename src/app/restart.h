#pragma once
#include <string>

#include "util/result.h"

namespace app {

// Replaces the process image with a fresh start of the same executable and arguments. The
// caller releases the profile lock first, or the new process would find it busy and leave.
// Returns only on failure.
util::Status exec_self();

// Remembers the command line for exec_self; called once from main.
void remember_command_line(int argc, char** argv);

// The program's file as it was at start (empty when unknown): an installed update renames a new
// file over it, and "/proc/self/exe" then names the old, deleted one.
const std::string& program_path();

// Whether the remembered command line carries exactly "--autostart".
bool launched_at_login();

}  // namespace app
