#include "obs/log.h"

#include <unistd.h>

#include <string>

namespace obs {

void log(Level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(target.size() + message.size() + 4);
  line.append("[").append(target).append("] ").append(message).append("\n");
  // One write() per line keeps lines whole across threads; a failed write is ignored on purpose.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace obs
