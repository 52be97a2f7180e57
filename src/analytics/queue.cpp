#include "analytics/queue.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "analytics/analytics_log.h"
#include "util/atomic_file.h"
#include "util/uuid.h"

namespace analytics {
namespace fs = std::filesystem;
namespace {

// Queue files in listing order; an unlistable folder has none.
std::vector<fs::directory_entry> list_queue_files(const fs::path& dir) {
  std::vector<fs::directory_entry> files;
  std::error_code error;
  fs::directory_iterator it(dir, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind_error;
    if (it->path().extension() == ".json" && it->is_regular_file(kind_error)) files.push_back(*it);
  }
  return files;
}

// Oldest written first; files written at the same time by path.
std::vector<fs::path> queue_files_oldest_first(const fs::path& dir) {
  std::vector<std::pair<fs::file_time_type, fs::path>> stamped;
  for (const auto& entry : list_queue_files(dir)) {
    std::error_code error;
    const auto written = entry.last_write_time(error);
    stamped.emplace_back(error ? fs::file_time_type::min() : written, entry.path());
  }
  std::sort(stamped.begin(), stamped.end());
  std::vector<fs::path> paths;
  for (auto& [written, path] : stamped) paths.push_back(std::move(path));
  return paths;
}

void drop_unreadable(const fs::path& path, std::string_view reason) {
  std::error_code ignored;
  fs::remove(path, ignored);
  warn(fmt::format("dropped unreadable queue file {}: {}", path.filename().string(), reason));
}

}  // namespace

fs::path queue_dir_in(const fs::path& app_data_dir) {
  return app_data_dir / kQueueDirName;
}

void enqueue(const fs::path& dir, const nlohmann::json& event) {
  // Serialised first, so that an event that cannot be written never costs a queued one.
  std::string bytes;
  try {
    bytes = event.dump();
  } catch (const nlohmann::json::exception& error) {
    warn(fmt::format("event serialize failed: {}", error.what()));
    return;
  }
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    warn("queue dir create failed; event dropped");
    return;
  }
  auto files = queue_files_oldest_first(dir);
  for (std::size_t kept = files.size(), next = 0; kept >= kQueueCap; --kept, ++next) {
    std::error_code ignored;
    fs::remove(files[next], ignored);
    warn(fmt::format("queue full ({}); dropped oldest event", kQueueCap));
  }
  if (!util::write_file_atomic(dir / (util::Uuid::v4().str() + ".json"), bytes)) {
    warn("queue write failed; event dropped");
  }
}

std::vector<QueuedEvent> read_queue(const fs::path& dir) {
  std::vector<QueuedEvent> queued;
  for (const auto& entry : list_queue_files(dir)) {
    auto text = util::read_file(entry.path());
    if (!text) {
      drop_unreadable(entry.path(), text.error());
      continue;
    }
    auto event = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (event.is_discarded()) {
      drop_unreadable(entry.path(), "not JSON");
      continue;
    }
    queued.push_back({entry.path(), std::move(event)});
  }
  return queued;
}

}  // namespace analytics
