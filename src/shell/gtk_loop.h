#pragma once
// The GTK main loop as the application's TaskLoop: posted tasks run from the default main context.
#include <optional>

#include "util/task_loop.h"

namespace shell {

class GtkLoop final : public util::TaskLoop {
 public:
  void post(std::function<void()> task) override;
  void quit(int exit_code) override;
  int run() override;

 private:
  std::optional<int> exit_code_;  // touched on the main thread only
  bool running_ = false;
};

}  // namespace shell
