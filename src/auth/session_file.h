#pragma once
// The session file "session.json": one compact Session object, or "null" after a sign-out.
// Written only under the session lock, read once at start-up.
#include <filesystem>
#include <optional>

#include "auth/session.h"
#include "util/result.h"

namespace auth {

// "session.tmp" beside "session.json": the same name with the extension "tmp".
std::filesystem::path session_temp_path(const std::filesystem::path& session_path);

// Replaces the file in one rename step through the temporary file (mode 0600, also when a wider
// one was left behind), with the data and then the directory flushed. A directory that cannot be
// flushed is only logged: the new content is in place.
util::Status write_session_file(const std::filesystem::path& path, const std::optional<Session>& session);

// Reads and decodes the file; "null" and every read or decoding failure is an error.
util::Result<Session> read_session_file(const std::filesystem::path& path);

}  // namespace auth
