#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cstdint>

#include "util/utf8.h"

namespace shell {
namespace {

constexpr std::string_view kStartPage = "index.html";

// Kept in step with TYPE_BY_EXTENSION in web/scripts/gen-asset-table.mjs.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypeByExtension{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
}};

std::optional<std::string_view> type_by_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  std::string ext(path.substr(dot + 1));
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [known, type] : kTypeByExtension) {
    if (ext == known) return type;
  }
  return std::nullopt;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string table_key(std::string_view requested) {
  return requested.starts_with('/') ? std::string(requested) : "/" + std::string(requested);
}

}  // namespace

std::string decode_request_path(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const int hi = path[i] == '%' && i + 2 < path.size() ? hex_digit(path[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(path[i + 2]) : -1;
    if (lo >= 0) {
      bytes.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      bytes.push_back(path[i]);
    }
  }
  return util::utf8_lossy(bytes);
}

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes,
                       std::string_view policy, std::string origin)
    : entries_(entries), script_hashes_(script_hashes), policy_(policy), origin_(std::move(origin)) {
  assert(std::ranges::is_sorted(entries_, {}, &AssetEntry::path));
}

const AssetTable& AssetTable::embedded() {
  static const AssetTable table(embedded_asset_entries(), embedded_script_hashes(),
                                embedded_content_security_policy());
  return table;
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  const auto it = std::ranges::lower_bound(entries_, key, {}, &AssetEntry::path);
  return it != entries_.end() && it->path == key ? &*it : nullptr;
}

std::optional<std::string> AssetTable::decode(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  std::size_t decoded = out.size();
  const auto result =
      BrotliDecoderDecompress(entry.brotli.size(), reinterpret_cast<const std::uint8_t*>(entry.brotli.data()),
                              &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) return std::nullopt;
  return out;
}

AssetResponse AssetTable::serve(std::string_view address) const {
  std::string_view path;
  if (address.size() > origin_.size() && address.starts_with(origin_)) path = address.substr(origin_.size());
  if (path.ends_with('/')) path.remove_suffix(1);

  std::string requested = decode_request_path(path);
  if (requested.empty()) {
    requested = kStartPage;
  } else if (requested.starts_with('/')) {
    requested.erase(0, 1);
  }

  const std::array<std::string, 4> keys{table_key(requested), table_key(requested + ".html"),
                                        table_key(requested + "/index.html"), table_key(kStartPage)};
  for (const auto& key : keys) {
    const AssetEntry* entry = find(key);
    if (entry == nullptr) continue;
    auto body = decode(*entry);
    if (!body) continue;  // a damaged entry counts as missing
    const std::string_view type = type_by_extension(requested).value_or(entry->content_type);
    AssetResponse response{200,
                           {{"Content-Type", std::string(type)}, {"Access-Control-Allow-Origin", origin_}},
                           std::move(*body)};
    if (!policy_.empty()) response.headers.emplace_back("Content-Security-Policy", std::string(policy_));
    return response;
  }
  return {500, {{"Content-Type", "text/plain"}}, "asset not found: " + requested};
}

}  // namespace shell
