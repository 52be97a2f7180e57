#include "support/unprivileged_rerun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "support/child_process.h"

namespace support {

RerunResult rerun_current_test_unprivileged() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  // The rerun runs exactly this test, whatever shard of the suite this process runs.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view variable(*entry);
    if (!variable.starts_with("GTEST_TOTAL_SHARDS=") && !variable.starts_with("GTEST_SHARD_INDEX=")) {
      environment.emplace_back(variable);
    }
  }
  ChildProcess child({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                      std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter},
                     environment);
  child.close_stdin();
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(120);
  child.read_stdout_until(deadline, [](const std::string&) { return false; });  // to the end of output
  RerunResult result;
  result.exit_status = child.wait_exit(std::chrono::seconds(10));
  result.output = child.stdout_text() + child.stderr_text();
  return result;
}

}  // namespace support
