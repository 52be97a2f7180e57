#pragma once
// Sender: reports allowed product events to the analytics service without ever making the caller
// wait. Accepted events are delivered one at a time on the shared worker pool, each in one request
// together with whatever the on-disk queue holds, so overlapping events never send the same queued
// file twice.
//
// Ownership: the Sender borrows the pool, which must outlive it; its waiting events and options live
// in a state shared with the task in flight. Destroying the Sender drops the events that have not
// started; one already sending finishes on its own.
// Threads: every member may be called from any thread.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "analytics/sender_options.h"
#include "util/worker_pool.h"

namespace analytics {

class Sender {
 public:
  explicit Sender(util::WorkerPool& runtime, SenderOptions options = {});
  ~Sender();
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // Drops the event at once, silently, while telemetry is off, when the name is not allowed or
  // when the build has nowhere to send to; otherwise hands it to the pool and returns.
  void track_event(std::string_view name, std::string_view locale, std::string_view session_id,
                   const std::filesystem::path& queue_dir,
                   std::optional<nlohmann::json> props = std::nullopt);
  void track_app_started(std::string_view locale, std::string_view session_id,
                         const std::filesystem::path& queue_dir);

  // True once no event is waiting or sending; false when the timeout passes first.
  bool wait_idle(std::chrono::milliseconds timeout);

 private:
  struct State;
  // Sends one waiting event per pool task, so the pool's other work interleaves and a closing pool
  // ends the chain.
  static void post_next(util::WorkerPool& runtime, std::shared_ptr<State> state);

  util::WorkerPool& runtime_;
  std::shared_ptr<State> state_;
};

}  // namespace analytics
