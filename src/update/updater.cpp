#include "update/updater.h"

#include <fmt/format.h>

#include "build_config.h"
#include "update/https_fetch.h"
#include "update/install_release.h"
#include "update/minisign.h"
#include "update/progress_pacer.h"

namespace update {
namespace {

using json = nlohmann::ordered_json;

// At most about 20 progress events a second.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

class TextSink final : public net::BodySink {
 public:
  void started(std::optional<std::uint64_t>) override {}
  util::Status chunk(std::string_view bytes) override {
    text += bytes;
    return {};
  }
  std::string text;
};

// Streams the release into its file and the verifier, reporting progress as it goes.
class ReleaseSink final : public net::BodySink {
 public:
  ReleaseSink(long handle, DownloadFile& file, ReleaseVerifier& verifier, util::EventSink& events)
      : handle_(handle),
        file_(file),
        verifier_(verifier),
        events_(events),
        pacer_(kProgressInterval, [this](std::uint64_t length) {
          emit("Progress", json{{"chunkLength", length}});
        }) {}

  void started(std::optional<std::uint64_t> content_length) override {
    json data = json::object();
    if (content_length) data["contentLength"] = *content_length;
    emit("Started", std::move(data));
  }
  util::Status chunk(std::string_view bytes) override {
    if (auto written = file_.write(bytes); !written) return written;
    verifier_.update(bytes);
    pacer_.add(bytes.size());
    return {};
  }
  void finish_progress() { pacer_.flush(); }
  void emit(const char* event, std::optional<json> data = std::nullopt) {
    json payload{{"handle", handle_}, {"event", event}};
    if (data) payload["data"] = std::move(*data);
    events_.emit(kDownloadEvent, payload);
  }

 private:
  long handle_;
  DownloadFile& file_;
  ReleaseVerifier& verifier_;
  util::EventSink& events_;
  ProgressPacer pacer_;
};

json text_or_null(const std::optional<std::string>& text) {
  return text ? json(*text) : json();
}

}  // namespace

UpdaterConfig UpdaterConfig::built_in() {
  return {.manifest_url = build_config::kUpdateManifestUrl, .public_key = build_config::kUpdatePublicKey};
}

Updater::Updater(UpdaterConfig config, std::filesystem::path downloads_dir, std::string current_version,
                 std::filesystem::path program_path, util::EventSink& events)
    : downloads_dir_(std::move(downloads_dir)),
      current_version_(std::move(current_version)),
      program_path_(std::move(program_path)),
      events_(events),
      config_(std::move(config)) {
  std::error_code ignored;
  std::filesystem::remove_all(downloads_dir_, ignored);
}

void Updater::set_config(UpdaterConfig config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
}

UpdaterConfig Updater::config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

util::Result<Updater::Pending> Updater::pending(long handle) const {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(handle);
  if (it == pending_.end())
    return util::err(fmt::format("no update has the handle {}: check for updates again", handle));
  return it->second;
}

util::Result<json> Updater::check() {
  const auto config = this->config();
  if (config.manifest_url.empty() || config.public_key.empty()) {
    return util::err("updates are not set up in this build: it has no update address or no public key");
  }
  TextSink manifest;
  if (auto fetched = https_fetch({.url = config.manifest_url,
                                  .what = "release manifest",
                                  .ca_file = config.ca_file,
                                  .max_bytes = kMaxManifestBytes,
                                  .limits = config.manifest_limits,
                                  .cancelled = &cancelled_},
                                 manifest);
      !fetched) {
    return std::move(fetched).take_error();
  }
  auto release = parse_manifest(manifest.text, current_platform());
  if (!release) return std::move(release).take_error();
  auto current = parse_version(current_version_);
  if (current && !is_newer(release->parsed_version, *current)) return json();

  std::lock_guard lock(mutex_);
  const long handle = next_handle_++;
  json answer{{"handle", handle},
              {"version", release->version},
              {"currentVersion", current_version_},
              {"date", text_or_null(release->date)},
              {"body", text_or_null(release->notes)}};
  pending_.emplace(handle, Pending{std::move(*release), nullptr});
  return answer;
}

util::Result<std::shared_ptr<DownloadFile>> Updater::fetch_release(long handle, const Release& release,
                                                                   const UpdaterConfig& config) {
  auto verifier = ReleaseVerifier::create(config.public_key, release.signature, release.version);
  if (!verifier) return std::move(verifier).take_error();
  auto file = DownloadFile::create(downloads_dir_);
  if (!file) return std::move(file).take_error();
  ReleaseSink sink(handle, *file, *verifier, events_);
  if (auto fetched = https_fetch({.url = release.url,
                                  .what = "release",
                                  .ca_file = config.ca_file,
                                  .max_bytes = kMaxReleaseBytes,
                                  .limits = config.release_limits,
                                  .cancelled = &cancelled_},
                                 sink);
      !fetched) {
    return std::move(fetched).take_error();
  }
  sink.finish_progress();
  if (auto finished = file->finish(); !finished) return std::move(finished).take_error();
  if (auto verified = verifier->finish(file->fd()); !verified) return std::move(verified).take_error();
  sink.emit("Finished");
  return std::make_shared<DownloadFile>(std::move(*file));
}

util::Status Updater::download(long handle) {
  auto found = pending(handle);
  if (!found) return std::move(found).take_error();
  auto file = fetch_release(handle, found->release, config());
  if (!file) return std::move(file).take_error();
  std::lock_guard lock(mutex_);
  pending_[handle].file = std::move(*file);
  return {};
}

void Updater::forget_download(long handle) {
  std::lock_guard lock(mutex_);
  if (auto it = pending_.find(handle); it != pending_.end()) it->second.file.reset();
}

util::Status Updater::install(long handle) {
  auto found = pending(handle);
  if (!found) return std::move(found).take_error();
  if (!found->file) return util::err("the update has not been downloaded yet");
  const auto config = this->config();
  const auto target = config.install_path.empty() ? program_path_ : config.install_path;
  if (target.empty()) return util::err("cannot install the update: the running program's file is unknown");
  auto verifier =
      ReleaseVerifier::create(config.public_key, found->release.signature, found->release.version);
  if (!verifier) return std::move(verifier).take_error();
  auto installed = install_release(found->file->fd(), target, *verifier);
  if (!installed && installed.error() == kReleaseChanged) forget_download(handle);
  return installed;
}

}  // namespace update
