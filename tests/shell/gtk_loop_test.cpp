// The GTK main loop as the process's task loop: whatever thread posts, and whether or not the loop
// runs yet, tasks wait their turn and run on the loop's thread, one after another, in order.
#include "shell/gtk_loop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <thread>
#include <vector>

TEST(GtkLoop, TasksRunQueuedInOrderOnTheLoopThreadWhoeverPostsThem) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display (run under xvfb-run)";
  shell::GtkLoop loop;
  const auto loop_thread = std::this_thread::get_id();
  std::vector<std::string> ran;
  std::vector<std::thread::id> ran_on;

  loop.post([&] {
    ran_on.push_back(std::this_thread::get_id());
    ran.push_back("first");
    loop.post([&] { ran.push_back("posted by a task"); });
    ran.push_back("first done");
  });
  std::thread([&] {
    loop.post([&] {
      ran_on.push_back(std::this_thread::get_id());
      ran.push_back("from another thread");
    });
  }).join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the loop does";

  loop.post([&] { loop.quit(7); });
  EXPECT_EQ(loop.run(), 7);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"first", "first done", "from another thread", "posted by a task"}));
  for (auto id : ran_on) EXPECT_EQ(id, loop_thread);
}
