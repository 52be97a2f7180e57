#include "commands/unwritable_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/unique_fd.h"
#include "util/uuid.h"

namespace commands {

bool refuses_new_files(const std::filesystem::path& folder) {
  if (!folder.is_absolute()) return false;
  const auto probe = folder / ("." + util::Uuid::v4().str() + ".probe");
  util::UniqueFd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid())
    return errno == EROFS || errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR;
  ::unlink(probe.c_str());
  return false;
}

util::Error tag_if_unwritable(std::string_view kind, const std::filesystem::path& folder, util::Error error) {
  if (!refuses_new_files(folder)) return error;
  return util::err("[" + std::string(kind) + "] " + error.text);
}

}  // namespace commands
