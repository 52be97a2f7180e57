#pragma once
// Runs an inner transport on a thread of its own, so capturing never waits for the network.
// At most 30 envelopes wait; more are dropped (reports are best effort).
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "obs/transport.h"

namespace obs {

class BackgroundTransport final : public Transport {
 public:
  explicit BackgroundTransport(std::shared_ptr<Transport> inner);
  ~BackgroundTransport() override;  // shuts down, waiting at most 2 s

  void send_envelope(Envelope envelope) override;
  bool flush(std::chrono::milliseconds timeout) override;
  bool shutdown(std::chrono::milliseconds timeout) override;

 private:
  void run(std::stop_token stop);

  const std::shared_ptr<Transport> inner_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Envelope> queue_;
  bool busy_ = false;
  bool closed_ = false;
  std::jthread worker_;  // last: joined before the members above go
};

}  // namespace obs
