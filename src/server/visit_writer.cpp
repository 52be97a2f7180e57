#include "server/visit_writer.h"

#include <utility>

namespace server {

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
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      batch.swap(queue_);
    }
    write_batch(batch);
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
