#pragma once
// Screenshot files: their names and their one verified write. A file is written to a temporary
// name beside it, flushed and renamed, then read back; a failed or unverifiable write leaves no
// file behind, so the folder never holds a truncated or non-WebP screenshot.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "obs/report.h"

namespace trackers {

// "{capture time}_{label}_{uuid}.webp" with a fresh random UUID; label "display{i}" or "window".
std::string shot_file_name(std::int64_t captured_at, std::string_view label);

// What the file system said: the message and the name of the error's kind ("NotFound",
// "PermissionDenied", "StorageFull", ... "Other").
struct WriteError {
  std::string text;
  std::string kind;
};

// Writes the bytes to `path` in one rename step (temporary file in the same folder, flushed);
// none on success.
using ShotWriter = std::function<std::optional<WriteError>(const std::filesystem::path&, std::string_view)>;
std::optional<WriteError> write_file_durably(const std::filesystem::path& path, std::string_view bytes);

// The kind name of an errno value.
std::string error_kind_name(int error_number);

using ShotReporter =
    std::function<void(std::string_view source, const obs::Extras&, std::string_view message)>;

// Writes and verifies one screenshot: the size on disk must equal the byte count and the file
// must start like a WebP file. Failures are logged on target "screenshot", reported, and the file
// removed. True when the file is in place and sound.
bool write_shot(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                const ShotWriter& write, const ShotReporter& report);

}  // namespace trackers
