#pragma once
// Puts a downloaded release in place of the installed executable in one rename, so the file at
// the target is always either the old program or the whole new one.
#include <filesystem>

#include "update/minisign.h"
#include "util/result.h"

namespace update {

// The answer when the download no longer holds the bytes that were verified.
inline constexpr const char* kReleaseChanged =
    "cannot install the update: the downloaded release changed after it was verified, so it was "
    "discarded: download the update again";

// Copies the open `release` beside `target` while `verifier` (fresh, for the same signature)
// checks the copied bytes, makes the copy executable (0755), flushes it and renames it over
// `target`. A copy that does not match its signature is refused, as is a target folder that is
// not writable (the install belongs to the system); either way nothing is changed.
util::Status install_release(int release, const std::filesystem::path& target, ReleaseVerifier& verifier);

}  // namespace update
