#include "analytics/sender.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "analytics/allow_list.h"
#include "analytics/send.h"
#include "obs/log.h"
#include "obs/telemetry.h"

namespace analytics {

struct Sender::State {
  explicit State(SenderOptions sender_options) : options(std::move(sender_options)) {}

  // The next event to send; none (and the sender idle) when nothing waits or the Sender is gone.
  std::optional<PendingEvent> take_next() {
    std::lock_guard lock(mutex);
    if (closed || waiting.empty()) {
      stop_running();
      return std::nullopt;
    }
    auto next = std::move(waiting.front());
    waiting.pop_front();
    return next;
  }

  // Under `mutex`.
  void stop_running() {
    waiting.clear();
    running = false;
    idle.notify_all();
  }

  const SenderOptions options;
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<PendingEvent> waiting;
  bool running = false;  // a send task is posted or in progress
  bool closed = false;
};

void Sender::post_next(util::WorkerPool& runtime, std::shared_ptr<State> state) {
  auto task = [&runtime, state] {
    if (auto next = state->take_next()) {
      send_with_queue(state->options, *next);
      post_next(runtime, state);
    }
  };
  if (!runtime.post(std::move(task))) {
    std::lock_guard lock(state->mutex);
    state->stop_running();
  }
}

Sender::Sender(util::WorkerPool& runtime, SenderOptions options)
    : runtime_(runtime), state_(std::make_shared<State>(std::move(options))) {
  if (!state_->options.can_send()) {
    obs::log(obs::Level::info, "analytics", "no events address or app key built in; events are not sent");
  }
}

Sender::~Sender() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->waiting.clear();
}

void Sender::track_event(std::string_view name, std::string_view locale, std::string_view session_id,
                         const std::filesystem::path& queue_dir, std::optional<nlohmann::json> props) {
  if (!obs::telemetry_allowed() || !is_allowed_event(name) || !state_->options.can_send()) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->waiting.push_back(
        {std::string(name), std::string(locale), std::string(session_id), queue_dir, std::move(props)});
    if (state_->running) return;
    state_->running = true;
  }
  post_next(runtime_, state_);
}

void Sender::track_app_started(std::string_view locale, std::string_view session_id,
                               const std::filesystem::path& queue_dir) {
  track_event("app_started", locale, session_id, queue_dir);
}

bool Sender::wait_idle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  return state_->idle.wait_for(lock, timeout, [this] { return !state_->running; });
}

}  // namespace analytics
