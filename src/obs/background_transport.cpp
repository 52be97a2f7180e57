#include "obs/background_transport.h"

namespace obs {
namespace {
constexpr std::size_t kMaxQueued = 30;
}

BackgroundTransport::BackgroundTransport(std::shared_ptr<Transport> inner) : inner_(std::move(inner)) {
  worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

BackgroundTransport::~BackgroundTransport() {
  shutdown(std::chrono::seconds(2));
}

void BackgroundTransport::send_envelope(Envelope envelope) {
  std::lock_guard lock(mutex_);
  if (closed_ || queue_.size() >= kMaxQueued) return;
  queue_.push_back(std::move(envelope));
  changed_.notify_all();
}

bool BackgroundTransport::flush(std::chrono::milliseconds timeout) {
  if (std::this_thread::get_id() == worker_.get_id()) return false;
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

bool BackgroundTransport::shutdown(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return true;
  }
  bool flushed = flush(timeout);
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }
  inner_->shutdown(std::chrono::milliseconds(0));  // aborts a send still under way
  worker_.request_stop();
  if (worker_.joinable() && std::this_thread::get_id() != worker_.get_id()) worker_.join();
  return flushed;
}

void BackgroundTransport::run(std::stop_token stop) {
  for (;;) {
    Envelope envelope;
    {
      std::unique_lock lock(mutex_);
      if (!changed_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      envelope = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    inner_->send_envelope(std::move(envelope));
    std::lock_guard lock(mutex_);
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace obs
