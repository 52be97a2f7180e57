#pragma once
// Keeps a desktop entry index current on the thread that calls it: reads the folders once, then
// only what the file monitor says changed (without a monitor, everything again at each recheck).
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/desktop_entries/desktop_entry_index.h"

namespace platform {

using PublishLookup = std::function<void(std::shared_ptr<const EntryLookup>)>;

// Hands each new lookup to `publish`; returns once `stop` is requested and `wake_fd` readable.
// `recheck`: how often folders that were missing are looked for.
void keep_desktop_entry_index(DesktopEntryIndex& index, std::chrono::milliseconds recheck, int wake_fd,
                              const std::stop_token& stop, const PublishLookup& publish);

}  // namespace platform
