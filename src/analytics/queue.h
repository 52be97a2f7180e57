#pragma once
// The on-disk queue of events that could not be delivered: one compact JSON file per event,
// named "<random uuid>.json", in the folder "analytics-queue-v2" of the app data directory.
// Only regular files whose extension is exactly ".json" belong to it; anything else there is left
// alone. The queue has no lock of its own: Sender keeps its readers and writers one at a time.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace analytics {

inline constexpr std::string_view kQueueDirName = "analytics-queue-v2";
// Bounds the folder and, with the new event, one request to 51 events.
inline constexpr std::size_t kQueueCap = 50;

std::filesystem::path queue_dir_in(const std::filesystem::path& app_data_dir);

struct QueuedEvent {
  std::filesystem::path path;
  nlohmann::json event;
};

// Writes one queue file (atomically), first deleting the oldest files while 50 or more are there.
// Failures are logged and drop the event; nothing reaches the caller.
void enqueue(const std::filesystem::path& dir, const nlohmann::json& event);

// The readable queue files in listing order; a missing folder is an empty queue. A file that
// cannot be read or is not JSON is deleted, with a warning, and left out.
std::vector<QueuedEvent> read_queue(const std::filesystem::path& dir);

}  // namespace analytics
