#include "server/visit_writer.h"

#include <algorithm>
#include <utility>

namespace server {
namespace {

constexpr auto kMaxGatherTime = std::chrono::milliseconds(2);

}  // namespace

VisitWriter::VisitWriter(const AppState& state)
    : state_(state), thread_([this](std::stop_token stop) { run(stop); }) {}

VisitWriter::~VisitWriter() {
  thread_.request_stop();
  thread_.join();
}

int VisitWriter::write(IngestRequest request) {
  std::future<int> answer;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(request), {}});
    answer = queue_.back().answer.get_future();
  }
  wake_.notify_one();
  return answer.get();
}

void VisitWriter::run(std::stop_token stop) {
  std::vector<Waiting> batch;
  std::size_t last_answered = 0;
  Clock::time_point gather_until;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      wake_.wait_until(lock, stop, gather_until, [&] { return queue_.size() >= last_answered; });
      batch.swap(queue_);
    }
    const auto started = Clock::now();
    write_batch(batch);
    const auto answered = Clock::now();
    last_answered = batch.size();
    // Waiting longer than half a commit would cost the early ones more than a commit of their own.
    gather_until = answered + std::min<Clock::duration>((answered - started) / 2, kMaxGatherTime);
    batch.clear();
  }
}

void VisitWriter::write_batch(std::vector<Waiting>& batch) {
  std::vector<IngestRequest> requests;
  requests.reserve(batch.size());
  for (auto& waiting : batch) requests.push_back(std::move(waiting.request));
  const auto statuses = ingest(state_, requests);
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].answer.set_value(statuses[i]);
}

}  // namespace server
