#include "obs/init.h"

#include "obs/client.h"
#include "obs/crash_handler.h"
#include "obs/hub.h"
#include "obs/spool_sender.h"
#include "util/app_paths.h"
#include "util/endpoint.h"

namespace obs {

struct ReportingHandle::State {
  std::shared_ptr<Client> client;
  std::unique_ptr<CrashHandler> crash_handler;
  std::unique_ptr<SpoolSender> spool_sender;

  ~State() {
    spool_sender.reset();
    crash_handler.reset();
    bind_client(nullptr);
    client->close();
  }
};

ReportingHandle::ReportingHandle(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReportingHandle::ReportingHandle(ReportingHandle&&) noexcept = default;
ReportingHandle& ReportingHandle::operator=(ReportingHandle&&) noexcept = default;
ReportingHandle::~ReportingHandle() = default;

Client& ReportingHandle::client() {
  return *state_->client;
}

std::optional<ReportingHandle> start_reporting(ReportingOptions options) {
  auto dsn = parse_dsn(options.dsn);
  if (!dsn) {
    log(Level::warning, "startup", "error reporting is off: " + dsn.error());
    return std::nullopt;
  }
  auto state = std::make_unique<ReportingHandle::State>();
  state->client =
      std::make_shared<Client>(ClientOptions{.dsn = *dsn, .transport = std::move(options.transport)});
  bind_client(state->client);
  if (!options.spool_dir.empty()) {
    if (auto ready = util::ensure_private_dir(options.spool_dir); !ready) {
      log(Level::warning, "startup", "crash reports are off: " + ready.error());
    } else {
      if (options.install_crash_handlers)
        state->crash_handler = CrashHandler::install(options.spool_dir, *dsn, release_name(), "production");
      state->spool_sender = std::make_unique<SpoolSender>(options.spool_dir, state->client);
    }
  }
  return ReportingHandle(std::move(state));
}

std::optional<ReportingHandle> init() {
  if (!util::hosted_backend()) return std::nullopt;
  // The app data directory is made private first, so the spool folder never creates it wider.
  auto app_data = util::ensure_app_data_dir();
  std::filesystem::path spool_dir;
  if (app_data)
    spool_dir = *app_data / "crash-reports";
  else
    log(Level::warning, "startup", "crash reports are off: " + app_data.error());
  return start_reporting({.dsn = configured_dsn(), .spool_dir = spool_dir});
}

}  // namespace obs
