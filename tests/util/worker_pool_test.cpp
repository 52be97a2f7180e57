#include "util/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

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
  PostsWhenDropped(util::WorkerPool* pool, std::latch* release, std::optional<bool>* posted)
      : pool(pool), release(release), posted(posted) {}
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
  std::latch started(1);
  std::latch release(1);
  std::optional<bool> posted;
  {
    util::WorkerPool pool(1);
    ASSERT_TRUE(pool.post([&] {  // keeps the only worker busy until the dropped task is destroyed
      started.count_down();
      release.wait();
    }));
    auto holder = std::make_shared<PostsWhenDropped>(&pool, &release, &posted);
    ASSERT_TRUE(pool.post([holder] {}));
    holder.reset();
    started.wait();
  }  // deadlocked when dropped tasks were destroyed under the pool's lock, or after the join
  ASSERT_TRUE(posted.has_value());
  EXPECT_FALSE(*posted) << "a closing pool takes no new task";
}

TEST(WorkerPool, CloseWaitsForTheRunningTaskAndDropsTheQueued) {
  util::WorkerPool pool(1);
  std::latch started(1);
  std::atomic<bool> finished{false};
  std::atomic<bool> queued_ran{false};
  ASSERT_TRUE(pool.post([&] {
    started.count_down();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  }));
  ASSERT_TRUE(pool.post([&] { queued_ran = true; }));
  started.wait();
  pool.close();
  EXPECT_TRUE(finished) << "close returned while a task still ran";
  EXPECT_FALSE(queued_ran);
  EXPECT_FALSE(pool.post([] {}));
  pool.close();  // and again at destruction
}
