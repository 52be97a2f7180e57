#pragma once
// A fixed set of worker threads running queued tasks: the shared runtime for asynchronous
// commands and analytics sends. Closing (or destruction) stops taking tasks, lets running ones
// finish and drops the ones not started.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace util {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Returns false once the pool is shutting down; the task is then not run.
  bool post(std::function<void()> task);

  // Returns once no task runs or will run: their owners may then go. Safe to call twice.
  void close();

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
  std::vector<std::jthread> threads_;  // last member: joined first on destruction
};

}  // namespace util
