#pragma once
// The scripts that carry one answer to the page. A large answer goes as a run of scripts of about
// kReplyChunkBytes each, so that no single script holds up the main loop while WebKit takes it in.
// Kept free of GTK so that what the page receives is tested without a window.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Half a MiB (about 0.6 MB once escaped): WebKit takes a script of that size in 10 to 60 ms even on
// a busy machine; twice that came close to a tenth of a second.
inline constexpr std::size_t kReplyChunkBytes = std::size_t{1} << 19;

// `json` is the answer as JSON text in UTF-8; `key` is this load's reply key (hex digits). An answer
// that fits one chunk is one `window.__ORVALUNE_NATIVE__.reply([key, id, ok, value]);`. A larger one
// is `...part([key, id, "text"]);` scripts and a last `...end([key, id, ok, "text"]);`, each text a
// JSON string of the next slice of `json`, cut between characters. Both shapes are read by WebKit's
// JSON parser rather than compiled.
std::vector<std::string> reply_scripts(std::string_view key, long id, bool ok, std::string_view json,
                                       std::size_t chunk_bytes = kReplyChunkBytes);

}  // namespace shell
