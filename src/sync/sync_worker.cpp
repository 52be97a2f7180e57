#include "sync/sync_worker.h"

#include <stdexcept>
#include <system_error>

#include "sync/sync_loops.h"

namespace syncing {

SyncWorker::SyncWorker(const SyncContext& ctx) {
  try {
    upload_ = std::jthread([ctx](std::stop_token stop) {
      UploadLoop loop(ctx);
      std::chrono::milliseconds wait = kFirstUploadDelay;
      while (ctx.clock->sleep_for(wait, stop)) wait = loop.step(stop);
    });
    policy_ = std::jthread([ctx](std::stop_token stop) {
      PolicyLoop loop(ctx);
      std::chrono::milliseconds wait = loop.next_wait();
      while (ctx.clock->sleep_for(wait, stop)) wait = loop.step();
    });
  } catch (const std::system_error&) {
    throw std::runtime_error("failed to spawn thread");
  }
}

SyncWorker::~SyncWorker() {
  upload_.request_stop();
  policy_.request_stop();
}

}  // namespace syncing
