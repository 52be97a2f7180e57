#include "trackers/shot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>

#include "util/read_file.h"
#include "util/unique_fd.h"
#include "util/uuid.h"

namespace trackers {
namespace {

constexpr std::size_t kHeaderBytes = 14;

WriteError os_error(std::string_view step, int error_number) {
  return {fmt::format("{}: {}", step, std::strerror(error_number)), error_kind_name(error_number)};
}

std::optional<WriteError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("write", errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Whether the file starts with "RIFF", then "WEBPVP" at offset 8.
bool header_valid(const std::filesystem::path& path) {
  const auto head = util::read_file_start(path, kHeaderBytes);
  return head && head->size() == kHeaderBytes && head->starts_with("RIFF") &&
         std::string_view(*head).substr(8).starts_with("WEBPVP");
}

}  // namespace

std::string shot_file_name(std::int64_t captured_at, std::string_view label) {
  return fmt::format("{}_{}_{}.webp", captured_at, label, util::Uuid::v4().str());
}

std::string error_kind_name(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    case ENOSPC:
    case EDQUOT:
      return "StorageFull";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENOTDIR:
      return "NotADirectory";
    case EISDIR:
      return "IsADirectory";
    case EINTR:
      return "Interrupted";
    case EINVAL:
      return "InvalidInput";
    case ENAMETOOLONG:
      return "InvalidFilename";
    default:
      return "Other";
  }
}

std::optional<WriteError> write_file_durably(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + ".part");
  util::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return os_error("create", errno);
  auto fail = [&](WriteError error) {
    fd.reset();
    ::unlink(temp.c_str());
    return error;
  };
  if (auto error = write_all(fd.get(), bytes)) return fail(*error);
  if (::fsync(fd.get()) != 0) return fail(os_error("flush", errno));
  if (::close(fd.release()) != 0) return fail(os_error("close", errno));
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(os_error("rename", errno));
  return std::nullopt;
}

bool write_shot(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                const ShotWriter& write, const ShotReporter& report) {
  const std::string expected = std::to_string(bytes.size());
  if (auto error = write(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    obs::log(obs::Level::warning, "screenshot", "save failed: " + error->text);
    report("screenshot.write", {{"error", error->text}, {"kind", error->kind}, {"expected_bytes", expected}},
           "screenshot save failed");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
  }
  std::error_code size_error;
  const auto on_disk = std::filesystem::file_size(path, size_error);
  const std::uintmax_t size = size_error ? 0 : on_disk;
  const bool header = header_valid(path);
  if (size == bytes.size() && header) return true;

  obs::log(obs::Level::warning, "screenshot",
           fmt::format("save verification failed: {} of {} bytes on disk", size, bytes.size()));
  report("screenshot.write",
         {{"expected_bytes", expected},
          {"bytes_on_disk", std::to_string(size)},
          {"header_valid", header ? "true" : "false"}},
         "screenshot did not survive the write");
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace trackers
