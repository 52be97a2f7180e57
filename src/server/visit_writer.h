#pragma once
// VisitWriter: the one thread that works on the extension's visits. Connection threads hand it a
// parsed "/ingest" request and wait; it takes everything that is waiting, runs the route for all
// of it at once (one look at the current capture, one transaction: one disk flush serves many
// visits) and then answers every caller. A caller hears 200 only once its row is on disk.
// Connection threads never wait on the session lock, so visits keep gathering during a flush.
// Callers just answered usually come straight back with their next visit: the writer waits a
// moment for them (at most half a commit's time) rather than flushing a lone early visit on its
// own while the rest queue behind it, which would halve what each flush carries.
//
// Owned by the loopback server, which keeps it alive until every connection thread has ended.
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "server/app_state.h"
#include "server/routes.h"

namespace server {

class VisitWriter {
 public:
  explicit VisitWriter(const AppState& state);
  ~VisitWriter();  // answers what is still queued, then stops
  VisitWriter(const VisitWriter&) = delete;
  VisitWriter& operator=(const VisitWriter&) = delete;

  // Blocks until the request is answered; the status as `ingest` answers it.
  int write(IngestRequest request);

 private:
  struct Waiting {
    IngestRequest request;
    std::promise<int> answer;
  };

  using Clock = std::chrono::steady_clock;

  void run(std::stop_token stop);
  void write_batch(std::vector<Waiting>& batch);

  const AppState& state_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<Waiting> queue_;  // guarded by mutex_
  std::jthread thread_;         // last: starts once the members above exist
};

}  // namespace server
