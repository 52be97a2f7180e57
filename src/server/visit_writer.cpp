#include "server/visit_writer.h"

#include <map>
#include <utility>

namespace server {

VisitWriter::VisitWriter(const AppState& state)
    : state_(state), thread_([this](std::stop_token stop) { run(stop); }) {}

VisitWriter::~VisitWriter() {
  thread_.request_stop();
  thread_.join();
}

int VisitWriter::write(PendingVisit visit) {
  std::future<int> answer;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(visit), {}});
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
  // Visits of one identity epoch share one transaction; an identity change splits the batch.
  std::map<std::pair<std::uint64_t, const storage::Db*>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const auto& capture = batch[i].visit.capture;
    groups[{capture.epoch, capture.db.get()}].push_back(i);
  }
  for (const auto& [key, members] : groups) {
    std::vector<VisitIn> visits;
    visits.reserve(members.size());
    for (auto i : members) visits.push_back(std::move(batch[i].visit.visit));
    const auto statuses = write_visits(state_, batch[members.front()].visit.capture, visits);
    for (std::size_t k = 0; k < members.size(); ++k) batch[members[k]].answer.set_value(statuses[k]);
  }
}

}  // namespace server
