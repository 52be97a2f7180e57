#pragma once
// Semantic versions ("1.7.22", "2.0.0-rc.1+build.5") as release manifests announce them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

struct Version {
  unsigned long major = 0;
  unsigned long minor = 0;
  unsigned long patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// Build metadata ("+...") is accepted and ignored; anything else malformed gives nullopt.
std::optional<Version> parse_version(std::string_view text);

// Semantic-version precedence: a pre-release sorts before its release.
bool is_newer(const Version& candidate, const Version& current);

}  // namespace update
