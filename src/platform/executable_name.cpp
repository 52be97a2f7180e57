#include "platform/executable_name.h"

#include <filesystem>
#include <system_error>

#include "util/utf8.h"

namespace platform {

std::string executable_name(std::uint64_t pid) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error) return {};
  // A program replaced while it runs shows as "name (deleted)".
  std::string name = target.filename().string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
  return util::utf8_lossy(name);
}

}  // namespace platform
