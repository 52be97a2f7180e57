#pragma once
// Keeps a desktop entry index current on the thread that calls it: reads the folders once, then
// only what the file monitor says changed (without a monitor, everything again at each recheck),
// and the entries windows ask for past the cap of files read.
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/desktop_entries/desktop_entry_index.h"

namespace platform {

struct EntryKeeperCalls {
  std::function<void(std::shared_ptr<const EntryLookup>)> publish;  // each new table
  std::function<std::vector<std::string>()> take_wanted;            // ids windows asked for
};

// Returns once `stop` is requested and `wake_fd` (an eventfd, also written when ids are wanted)
// readable. `recheck`: how often each folder's path is resolved again (a link re-pointed) and
// folders that were missing are looked for.
void keep_desktop_entry_index(DesktopEntryIndex& index, std::chrono::milliseconds recheck, int wake_fd,
                              const std::stop_token& stop, const EntryKeeperCalls& calls);

}  // namespace platform
