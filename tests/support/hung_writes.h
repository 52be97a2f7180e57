#pragma once
// Writes of a child process that stop answering, as on a network home whose server stopped: before
// it runs the program, the child hands its writes and syncs to this supervisor through a seccomp
// filter. They go on as usual until `hang()`; from then on those to files under `folder` are never
// answered, and the thread that made one waits in the kernel until the process ends.
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "util/unique_fd.h"

namespace support {

class HungWrites {
 public:
  explicit HungWrites(std::filesystem::path folder);
  ~HungWrites();
  HungWrites(const HungWrites&) = delete;
  HungWrites& operator=(const HungWrites&) = delete;

  // For the child between fork and exec (IpcEnvironment::before_exec); for one child only.
  std::function<void()> before_exec();
  void hang() { hanging_ = true; }
  // How many writes were left waiting.
  int held() const { return held_; }

 private:
  void supervise();

  std::filesystem::path folder_;
  util::UniqueFd parent_end_, child_end_, stop_read_, stop_write_;
  std::atomic<bool> hanging_{false};
  std::atomic<int> held_{0};
  std::jthread thread_;
};

}  // namespace support
