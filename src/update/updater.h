#pragma once
// The shell's updater: checks the release manifest, downloads and verifies a newer release into
// the app data folder, and puts it in place of the running program. Each found update gets a
// handle the page passes back; downloaded files live until the updater goes.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "update/download_file.h"
#include "update/https_fetch.h"
#include "update/manifest.h"
#include "util/event_sink.h"
#include "util/result.h"

namespace update {

// A release larger than this is refused (the program with its assets is far below).
inline constexpr std::uint64_t kMaxReleaseBytes = 512ull << 20;

// Download progress goes out as this event: {"handle", "event": "Started", "data": {"contentLength"?}},
// {"handle", "event": "Progress", "data": {"chunkLength"}}, {"handle", "event": "Finished"}.
inline constexpr const char* kDownloadEvent = "updater-download";

// The manifest is small: it comes whole within half a minute or the check fails.
inline constexpr TransferLimits kManifestLimits{.deadline = std::chrono::seconds(30)};
// A release may be large on a slow line, but one that crawls under 4 KiB a second is dropped.
inline constexpr TransferLimits kReleaseLimits{
    .deadline = std::chrono::hours(2), .lowest_rate = 4096, .slow_window = std::chrono::seconds(30)};

struct UpdaterConfig {
  std::string manifest_url;                          // https://<host>/download/latest.json
  std::string public_key;                            // Base64 of the minisign public-key file
  std::string ca_file;                               // empty: the system's trust (set by tests only)
  std::filesystem::path install_path;                // empty: the program's own file (set by tests only)
  TransferLimits manifest_limits = kManifestLimits;  // shorter only in tests
  TransferLimits release_limits = kReleaseLimits;

  // The build's settings; never read from the environment or the settings file.
  static UpdaterConfig built_in();
};

class Updater {
 public:
  // `events` must outlive the updater. Files left in `downloads_dir` by an earlier run are removed.
  // `program_path` is the program's file as it was at start: once an update replaced it, the
  // running process's own link names a deleted file.
  Updater(UpdaterConfig config, std::filesystem::path downloads_dir, std::string current_version,
          std::filesystem::path program_path, util::EventSink& events);
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  void set_config(UpdaterConfig config);
  // Stops running transfers for good (the process is ending).
  void cancel() { cancelled_ = true; }

  // null, or {handle, version, currentVersion, date, body} for a newer release.
  util::Result<nlohmann::ordered_json> check();
  // Streams, verifies and keeps the release; every progress event is out before this returns.
  util::Status download(long handle);
  util::Status install(long handle);

 private:
  struct Pending {
    Release release;
    std::shared_ptr<DownloadFile> file;  // set once downloaded and verified
  };

  UpdaterConfig config() const;
  util::Result<Pending> pending(long handle) const;
  util::Result<std::shared_ptr<DownloadFile>> fetch_release(long handle, const Release& release,
                                                            const UpdaterConfig& config);

  void forget_download(long handle);

  const std::filesystem::path downloads_dir_;
  const std::string current_version_;
  const std::filesystem::path program_path_;
  util::EventSink& events_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  UpdaterConfig config_;
  std::map<long, Pending> pending_;
  long next_handle_ = 1;
};

}  // namespace update
