#pragma once
// Reads --ipc-stdio requests, one JSON object per line, on a thread of its own and hands each
// line to the main loop. End of input is reported once.
#include <functional>
#include <string>
#include <thread>

#include "util/unique_fd.h"

namespace app {

class StdinReader {
 public:
  using LineHandler = std::function<void(std::string line)>;
  using EndHandler = std::function<void()>;

  StdinReader(LineHandler on_line, EndHandler on_end);
  ~StdinReader();  // wakes and joins the reading thread
  StdinReader(const StdinReader&) = delete;
  StdinReader& operator=(const StdinReader&) = delete;

 private:
  void read_loop();

  LineHandler on_line_;
  EndHandler on_end_;
  util::UniqueFd wake_read_;
  util::UniqueFd wake_write_;
  std::jthread thread_;
};

}  // namespace app
