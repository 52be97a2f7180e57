#include "update/manifest.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace update {
namespace {

constexpr int kMaxDepth = 8;

// Not named json: a unity batch may put the updater, whose json keeps key order, beside it.
using plain_json = nlohmann::json;

util::Result<std::string> text_field(const plain_json& object, const char* key, std::string_view where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return util::err(fmt::format("the release manifest has no \"{}\" text{}", key, where));
  }
  return it->get<std::string>();
}

std::optional<std::string> optional_text(const plain_json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

util::Result<plain_json> parse_bounded(std::string_view text) {
  if (text.size() > kMaxManifestBytes) return util::err("the release manifest is too large");
  bool too_deep = false;
  auto limit_depth = [&too_deep](int depth, plain_json::parse_event_t, plain_json&) {
    if (depth > kMaxDepth) too_deep = true;
    return !too_deep;
  };
  auto parsed = plain_json::parse(text, limit_depth, false);
  if (too_deep) return util::err("the release manifest is nested too deeply");
  if (!parsed.is_object()) return util::err("the release manifest is not a JSON object");
  return parsed;
}

}  // namespace

std::string_view current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

util::Result<Release> parse_manifest(std::string_view text, std::string_view platform) {
  auto manifest = parse_bounded(text);
  if (!manifest) return std::move(manifest).take_error();
  Release release;
  auto version = text_field(*manifest, "version", "");
  if (!version) return std::move(version).take_error();
  auto parsed = parse_version(*version);
  if (!parsed) return util::err(fmt::format("the release manifest's version is not a version: {}", *version));
  release.version = *version;
  release.parsed_version = *parsed;
  release.date = optional_text(*manifest, "date");
  release.notes = optional_text(*manifest, "notes");

  auto platforms = manifest->find("platforms");
  if (platforms == manifest->end() || !platforms->is_object()) {
    return util::err("the release manifest has no \"platforms\" object");
  }
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return util::err(fmt::format("the release manifest has no release for {}", platform));
  }
  const auto where = fmt::format(" for {}", platform);
  auto url = text_field(*entry, "url", where);
  if (!url) return std::move(url).take_error();
  if (!url->starts_with("https://")) return util::err("the release address must use https");
  auto signature = text_field(*entry, "signature", where);
  if (!signature) return std::move(signature).take_error();
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  return release;
}

}  // namespace update
