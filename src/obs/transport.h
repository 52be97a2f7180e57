#pragma once
// Where the error-reporting client hands its envelopes. Sending happens on the transport's own
// thread; send_envelope never blocks on the network.
#include <chrono>

#include "obs/envelope.h"

namespace obs {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual void send_envelope(Envelope envelope) = 0;
  // Waits until everything handed over so far is sent or given up; false on timeout.
  virtual bool flush(std::chrono::milliseconds timeout) = 0;
  // Flushes within `timeout`, then stops; later envelopes are dropped.
  virtual bool shutdown(std::chrono::milliseconds timeout) = 0;
};

}  // namespace obs
