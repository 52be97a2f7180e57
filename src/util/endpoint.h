#pragma once
// Which hosted service the process talks to, read from the environment and the built-in URLs.
// Safe to call from any thread.
#include <string>
#include <string_view>

namespace util {

// "KORVANE_BACKEND_URL" when set, valid UTF-8 and not empty (unchanged, not trimmed);
// otherwise the built-in default backend.
std::string backend_base_url();

// Whether the backend base URL, trailing "/" removed, is the hosted production service.
bool hosted_backend();

// "production", "staging", "local" or "self-hosted", as reported to the browser extension.
std::string_view browser_environment(std::string_view url);

// `url` without any trailing "/".
std::string_view without_trailing_slashes(std::string_view url);

}  // namespace util
