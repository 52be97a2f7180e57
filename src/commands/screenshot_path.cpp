#include "commands/screenshot_path.h"

#include <system_error>
#include <vector>

namespace commands {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code error;
  auto absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  auto canonical = fs::weakly_canonical(absolute, error);
  if (error) return std::nullopt;
  return canonical;
}

// The named components; a trailing separator adds none.
std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const auto& part : path) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

}  // namespace

std::optional<fs::path> resolve_inside(const fs::path& dir, const fs::path& path) {
  if (path.empty()) return std::nullopt;
  auto base = resolved(dir);
  auto target = resolved(path);
  if (!base || !target) return std::nullopt;
  auto base_parts = components(*base);
  auto target_parts = components(*target);
  if (target_parts.size() <= base_parts.size()) return std::nullopt;
  for (std::size_t i = 0; i < base_parts.size(); ++i) {
    if (base_parts[i] != target_parts[i]) return std::nullopt;
  }
  return target;
}

}  // namespace commands
