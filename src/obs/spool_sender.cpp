#include "obs/spool_sender.h"

#include "obs/client.h"
#include "obs/log.h"
#include "obs/telemetry.h"
#include "util/atomic_file.h"

namespace obs {
namespace {

constexpr auto kExtension = ".envelope";

bool has_reports(const std::filesystem::path& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.path().extension() == kExtension) return true;
  return false;
}

}  // namespace

SpoolSender::SpoolSender(std::filesystem::path dir, std::shared_ptr<Client> client, util::Clock& clock)
    : dir_(std::move(dir)), client_(std::move(client)), clock_(clock) {
  if (has_reports(dir_)) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void SpoolSender::run(std::stop_token stop) {
  while (!telemetry_allowed()) {
    if (!clock_.sleep_for(std::chrono::seconds(1), stop)) return;
  }
  send_all();
}

void SpoolSender::send_all() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
    if (entry.path().extension() != kExtension) continue;
    auto text = util::read_file(entry.path());
    if (text) {
      auto envelope = parse_envelope(*text);
      if (envelope)
        client_->send_envelope(std::move(*envelope));
      else
        log(Level::warning, "startup", "dropping unreadable crash report: " + envelope.error());
    }
    std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace obs
