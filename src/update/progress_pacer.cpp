#include "update/progress_pacer.h"

namespace update {

void ProgressPacer::add(std::uint64_t bytes) {
  pending_ += bytes;
  const auto now = now_();
  if (emitted_ && now - last_emit_ < interval_) return;
  emitted_ = true;
  last_emit_ = now;
  flush();
}

void ProgressPacer::flush() {
  if (pending_ == 0) return;
  emit_(pending_);
  pending_ = 0;
}

}  // namespace update
