#pragma once
// The web interface's files, compiled into the executable as brotli streams, and the answer the
// shell gives the web view for every request of the application's own origin.
// No toolkit types here: the shell copies an AssetResponse into its own response object.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// One file of the built interface. All views point into static storage.
struct AssetEntry {
  std::string_view path;          // absolute web path, the key: "/index.html"
  std::string_view content_type;  // by extension, else recognised from the leading bytes
  std::string_view brotli;        // the file's bytes, compressed
  std::size_t size;               // the file's size once decoded
};

struct AssetResponse {
  int status;
  std::vector<std::pair<std::string, std::string>> headers;  // "Content-Type" first
  std::string body;
};

// The table generated from the built interface at compile time (sorted by path).
std::span<const AssetEntry> embedded_asset_entries();
// "'sha256-<base64>'" of the script bundle.
std::span<const std::string_view> embedded_script_hashes();
// The Content-Security-Policy every answer carries, written by the interface's build.
std::string_view embedded_content_security_policy();

// Read-only view over a table sorted by path; shared between threads without locking, since
// every lookup decodes into a buffer of its own. Does not own the entries nor the policy, which
// live in static storage.
class AssetTable {
 public:
  static constexpr std::string_view kDefaultOrigin = "app://localhost";

  AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes,
             std::string_view policy = {}, std::string origin = std::string(kDefaultOrigin));
  // The table compiled into this executable.
  static const AssetTable& embedded();

  // The web view's request address → status, headers and body. Misses fall back to the start page.
  // With a policy, every answer (the start page above all) carries it as Content-Security-Policy.
  AssetResponse serve(std::string_view address) const;

  const AssetEntry* find(std::string_view key) const;
  // The entry's bytes, or nullopt when its stream is damaged or does not decode to its size.
  static std::optional<std::string> decode(const AssetEntry& entry);

  std::span<const AssetEntry> entries() const { return entries_; }
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }
  const std::string& origin() const { return origin_; }
  std::string_view policy() const { return policy_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> script_hashes_;
  std::string_view policy_;
  std::string origin_;
};

// Percent-decodes a path; byte sequences that are not valid UTF-8 become U+FFFD.
std::string decode_request_path(std::string_view path);

}  // namespace shell
