#pragma once
// Whether a path handed in by the interface names a file inside a capture's screenshots folder.
#include <filesystem>
#include <optional>

namespace commands {

// The path with symbolic links resolved and "." and ".." taken out, when it lies strictly below
// `dir` (itself resolved the same way), compared component by component; else nullopt. A
// sibling folder whose name merely begins like `dir`, a ".." that climbs out, or a link that
// points elsewhere all fail.
std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& dir,
                                                    const std::filesystem::path& path);

}  // namespace commands
