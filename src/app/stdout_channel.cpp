#include "app/stdout_channel.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace app {

namespace {

std::string dump(const nlohmann::ordered_json& value) {
  // Invalid UTF-8 from anywhere is replaced rather than ending the process.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void StdoutChannel::answer(const nlohmann::ordered_json& id,
                           const util::Result<nlohmann::ordered_json>& answer) {
  if (!answer.ok()) {
    nlohmann::ordered_json line;
    line["id"] = id;
    line["ok"] = false;
    line["error"] = answer.error();
    write_line(line);
    return;
  }
  // The value is written in place, not copied into a line object: a year of dashboard rows is large.
  std::string text = "{\"id\":" + dump(id) + ",\"ok\":true,\"value\":";
  text += dump(answer.value());
  text += "}\n";
  write_text(text);
}

void StdoutChannel::answer_encoded(const nlohmann::ordered_json& id, util::Result<util::EncodedJson> answer) {
  if (!answer.ok()) {
    this->answer(id, std::move(answer).take_error());
    return;
  }
  answer->prepend("{\"id\":" + dump(id) + ",\"ok\":true,\"value\":");
  answer->append("}\n");
  if (answer->in_own_pages())
    write_own_pages(answer->text());
  else
    write_text(answer->text());
}

void StdoutChannel::emit(std::string_view name, const nlohmann::ordered_json& payload) {
  nlohmann::ordered_json line;
  line["event"] = name;
  line["payload"] = payload;
  write_line(line);
}

void StdoutChannel::write_line(const nlohmann::ordered_json& message) {
  write_text(dump(message) + "\n");
}

void StdoutChannel::write_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  write_rest(text);
}

// A year of dashboard rows is 28 MB: copying it into the pipe cost the process ~60 ms of CPU,
// handing its pages over ~10 ms. The pipe keeps its own reference to each page until the reader
// has taken it, so unmapping them once written is safe; writing into them again would not be.
void StdoutChannel::write_own_pages(std::string_view text) {
  std::lock_guard lock(mutex_);
  std::string_view rest = text;
  while (!rest.empty()) {
    iovec pages{const_cast<char*>(rest.data()), rest.size()};
    ssize_t n = ::vmsplice(STDOUT_FILENO, &pages, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EBADF || errno == EINVAL)) break;  // not a pipe: written as usual
    if (n <= 0) return;                                       // the reader went away; nothing left to tell
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  write_rest(rest);
}

void StdoutChannel::write_rest(std::string_view rest) {
  while (!rest.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader went away; nothing left to tell
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace app
