#pragma once
// Root writes into read-only folders and opens any file: a test of a refusal proves nothing when it
// runs as root, which is how CI runs. Such a test, finding itself root, runs itself again in a child
// of the same test program as the unprivileged user "nobody" (through setpriv) and takes its verdict.
#include <string>

namespace support {

struct RerunResult {
  int exit_status = -1;  // 0: the test passed as "nobody"
  std::string output;    // the child's test report, for the failure message
};

// Runs the test that is running now, and only that one. Its temporary files must live where
// "nobody" may write (the system's temporary folder is).
RerunResult rerun_current_test_unprivileged();

}  // namespace support
