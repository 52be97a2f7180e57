#pragma once
// Where the captures of one identity live under the "captures" folder, and the small rules of
// the side files kept beside each store. Ids become path segments only in their canonical UUID
// form, so no identity can name a directory outside the captures folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_state.h"
#include "util/result.h"

namespace storage {

inline constexpr const char* kInvalidCaptureUser = "invalid capture user";
inline constexpr const char* kInvalidCaptureWorkspace = "invalid capture workspace";

// One capture directory and the canonical ids it was named after (absent for "personal").
struct CaptureLocation {
  std::filesystem::path directory;
  std::optional<std::string> business_id;
  std::optional<std::string> user_id;

  friend bool operator==(const CaptureLocation&, const CaptureLocation&) = default;
};

CaptureLocation personal_location(const std::filesystem::path& root);

// root/"workspaces"/sha256-hex(backend_url)/user/business; an id that is not a UUID is refused.
util::Result<CaptureLocation> workspace_location(const std::filesystem::path& root,
                                                 const auth::CaptureIdentity& identity);

// Every capture directory on disk, "personal" first, then root/"workspaces"/H/U/B for each B whose
// name is a UUID. Only real directories count (symbolic links are not followed); unreadable
// directories are skipped. Order within a level is the file system's listing order.
std::vector<std::filesystem::path> capture_directories(const std::filesystem::path& root);

// The text of "retention-days": an optional "+" then decimal digits that fit 64 bits, nothing else.
std::optional<std::uint64_t> parse_retention_days(std::string_view text);

// now - days * 86400, saturating at every step; `days` below 1 counts as 1.
std::int64_t retention_cutoff(std::int64_t now, std::uint64_t days);

}  // namespace storage
