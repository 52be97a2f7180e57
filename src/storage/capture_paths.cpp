#include "storage/capture_paths.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "util/crypto.h"
#include "util/uuid.h"

namespace storage {
namespace {

namespace fs = std::filesystem;

bool is_real_directory(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::directory;
}

// Real subdirectories of `dir`; nothing when it cannot be listed.
std::vector<fs::path> subdirectories(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code error;
  fs::directory_iterator it(dir, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    if (is_real_directory(*it)) out.push_back(it->path());
  }
  return out;
}

}  // namespace

CaptureLocation personal_location(const fs::path& root) {
  return {.directory = root / "personal"};
}

util::Result<CaptureLocation> workspace_location(const fs::path& root,
                                                 const auth::CaptureIdentity& identity) {
  auto user = util::Uuid::parse(identity.user_id);
  if (!user) return util::err(kInvalidCaptureUser);
  auto business = util::Uuid::parse(identity.business_id);
  if (!business) return util::err(kInvalidCaptureWorkspace);
  auto user_id = user->str();
  auto business_id = business->str();
  return CaptureLocation{
      .directory = root / "workspaces" / util::sha256_hex(identity.backend_url) / user_id / business_id,
      .business_id = business_id,
      .user_id = user_id};
}

std::vector<fs::path> capture_directories(const fs::path& root) {
  std::vector<fs::path> out{personal_location(root).directory};
  for (const auto& service : subdirectories(root / "workspaces")) {
    for (const auto& user : subdirectories(service)) {
      for (const auto& business : subdirectories(user)) {
        // A name that is not valid UTF-8 cannot parse as a UUID either.
        if (util::Uuid::parse(business.filename().native())) out.push_back(business);
      }
    }
  }
  return out;
}

std::optional<std::uint64_t> parse_retention_days(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t retention_cutoff(std::int64_t now, std::uint64_t days) {
  constexpr std::uint64_t kDay = 86'400;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  days = std::max<std::uint64_t>(days, 1);
  std::uint64_t span = days > kMax / kDay ? kMax : std::min(days * kDay, kMax);
  auto span_s = static_cast<std::int64_t>(span);
  return now < std::numeric_limits<std::int64_t>::min() + span_s ? std::numeric_limits<std::int64_t>::min()
                                                                 : now - span_s;
}

}  // namespace storage
