#include "auth/session_file.h"

#include "obs/log.h"
#include "util/atomic_file.h"

namespace auth {

std::filesystem::path session_temp_path(const std::filesystem::path& session_path) {
  auto temp = session_path;
  temp.replace_extension("tmp");
  return temp;
}

util::Status write_session_file(const std::filesystem::path& path, const std::optional<Session>& session) {
  std::string bytes = "null";
  if (session) {
    auto encoded = encode_session(*session);
    if (!encoded) return std::move(encoded).take_error();
    bytes = std::move(*encoded);
  }
  auto status = util::write_file_atomic(path, bytes, {.temp_path = session_temp_path(path), .mode = 0600});
  if (!status) return status;
  if (path.has_parent_path()) {
    if (auto flushed = util::flush_directory(path.parent_path()); !flushed)
      obs::log(obs::Level::warning, "auth", "could not flush session directory: " + flushed.error());
  }
  return {};
}

util::Result<Session> read_session_file(const std::filesystem::path& path) {
  auto text = util::read_file(path);
  if (!text) return std::move(text).take_error();
  return decode_session(*text);
}

}  // namespace auth
