#pragma once
// The release manifest the updater reads from the update host:
//   {"version": "1.7.23", "date": "2026-12-01T10:00:00Z", "notes": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<Base64 of the .minisig file>"}}}
// Only this machine's platform entry is read; "date" and "notes" may be absent.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "update/version.h"
#include "util/result.h"

namespace update {

// A manifest larger than this is refused before it is parsed.
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;

struct Release {
  std::string version;
  Version parsed_version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;        // https only
  std::string signature;  // as the manifest gives it (Base64 of the signature file)
};

// "linux-x86_64", "linux-aarch64", ...: this build's key in "platforms".
std::string_view current_platform();

util::Result<Release> parse_manifest(std::string_view text, std::string_view platform);

}  // namespace update
