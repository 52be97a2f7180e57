#include "obs/log.h"

#include <unistd.h>

#include <string>

#include "obs/client.h"
#include "obs/hub.h"
#include "obs/telemetry.h"

namespace obs {

void log(Level level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(target.size() + message.size() + 4);
  line.append("[").append(target).append("] ").append(message).append("\n");
  // One write() per line keeps lines whole across threads; a failed write is ignored on purpose.
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());

  // The breadcrumb names only the target: log messages may carry paths and titles.
  if (!telemetry_allowed()) return;
  if (auto client = current_client()) client->add_breadcrumb(target, level);
}

}  // namespace obs
