#include "util/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <optional>

TEST(WorkerPool, RunsEveryPostedTaskAndRefusesNoneWhileOpen) {
  std::atomic<int> done{0};
  std::latch all_ran(20);
  util::WorkerPool pool(3);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(pool.post([&] {
      done.fetch_add(1);
      all_ran.count_down();
    }));
  }
  all_ran.wait();
  EXPECT_EQ(done.load(), 20);
}

namespace {

// Posts again when the task holding it is dropped unrun, then lets the blocking task finish.
struct PostsWhenDropped {
  util::WorkerPool* pool;
  std::latch* release;
  std::optional<bool>* posted;
  ~PostsWhenDropped() {
    *posted = pool->post([] {});
    release->count_down();
  }
};

}  // namespace

TEST(WorkerPool, TasksDroppedOnShutdownMayPostFromTheirCaptures) {
  std::latch release(1);
  std::optional<bool> posted;
  {
    util::WorkerPool pool(1);
    ASSERT_TRUE(pool.post([&] { release.wait(); }));  // keeps the only worker busy
    auto holder = std::make_shared<PostsWhenDropped>(&pool, &release, &posted);
    ASSERT_TRUE(pool.post([holder] {}));
    holder.reset();
  }  // deadlocked when dropped tasks were destroyed under the pool's lock
  ASSERT_TRUE(posted.has_value());
  EXPECT_FALSE(*posted) << "a closing pool takes no new task";
}
