#pragma once
// Sends the crash reports an earlier run left in the spool directory (see CrashHandler). It waits
// until telemetry is allowed in this run, checking every second, hands each envelope to the
// client's transport (which applies the same filters) and removes its file. Reports not sent
// before the process ends stay for the next start.
#include <filesystem>
#include <memory>
#include <thread>

#include "util/clock.h"

namespace obs {

class Client;

class SpoolSender {
 public:
  // Starts a thread only when there is something to send. `clock` must outlive the sender.
  SpoolSender(std::filesystem::path dir, std::shared_ptr<Client> client,
              util::Clock& clock = util::system_clock());
  ~SpoolSender() = default;  // stops the thread

  bool running() const { return worker_.joinable(); }

 private:
  void run(std::stop_token stop);
  void send_all();

  const std::filesystem::path dir_;
  const std::shared_ptr<Client> client_;
  util::Clock& clock_;
  std::jthread worker_;
};

}  // namespace obs
