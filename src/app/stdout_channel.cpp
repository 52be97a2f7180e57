#include "app/stdout_channel.h"

#include <unistd.h>

#include <cerrno>

namespace app {

void StdoutChannel::answer(const nlohmann::ordered_json& id, const util::Result<nlohmann::ordered_json>& answer) {
  nlohmann::ordered_json line;
  line["id"] = id;
  line["ok"] = answer.ok();
  if (answer.ok()) {
    line["value"] = answer.value();
  } else {
    line["error"] = answer.error();
  }
  write_line(line);
}

void StdoutChannel::emit(std::string_view name, const nlohmann::ordered_json& payload) {
  nlohmann::ordered_json line;
  line["event"] = name;
  line["payload"] = payload;
  write_line(line);
}

void StdoutChannel::write_line(const nlohmann::ordered_json& message) {
  // Invalid UTF-8 from anywhere is replaced rather than ending the process.
  std::string text = message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader went away; nothing left to tell
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace app
