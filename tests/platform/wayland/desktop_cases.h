#pragma once
// What every Wayland backend must do on its real compositor, written once: each desktop's test
// file runs these cases with its own probes, input and naming.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/active_window.h"
#include "platform/probes.h"
#include "support/capture_world.h"
#include "test_window.h"
#include "trackers/activity_tracker.h"
#include "trackers/capture_now.h"

namespace support {

struct DesktopUnderTest {
  std::function<std::shared_ptr<platform::Probes>()> make_probes;
  // A few key presses through the compositor's own test input.
  std::function<void()> type_keys;
  bool gives_pids = true;
};

// Polls until `condition` holds; windows map and input arrives asynchronously.
template <class Condition>
bool soon(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline bool front_is(platform::Probes& probes, const std::string& app, const std::string& title) {
  auto front = platform::active_window(probes);
  return front && front->app_name == app && front->title == title;
}

inline std::string describe_front(platform::Probes& probes) {
  auto front = probes.front_window();
  if (!front) return "no front window";
  return front->app_name + " | " + front->title.value_or("(none)") + " | " + std::to_string(front->pid);
}

inline void front_window_case(const DesktopUnderTest& desktop) {
  auto probes = desktop.make_probes();
  TestWindow editor(WindowKind::wayland, "orv-editor", "notes.txt \xE2\x80\x94 Editor");
  ASSERT_TRUE(soon([&] { return front_is(*probes, "orv-editor", "notes.txt \xE2\x80\x94 Editor"); }))
      << describe_front(*probes);
  EXPECT_EQ(probes->front_window()->pid, desktop.gives_pids ? static_cast<std::uint64_t>(editor.pid()) : 0u);

  editor.set_title("report.txt");
  ASSERT_TRUE(soon([&] { return front_is(*probes, "orv-editor", "report.txt"); })) << describe_front(*probes);

  TestWindow terminal(WindowKind::xwayland, "orv-terminal", "shell");
  const std::string terminal_app = "orv-terminal";  // the X11 class of the XWayland window
  ASSERT_TRUE(soon([&] { return front_is(*probes, terminal_app, "shell"); })) << describe_front(*probes);
  EXPECT_EQ(probes->front_window()->pid,
            desktop.gives_pids ? static_cast<std::uint64_t>(terminal.pid()) : 0u);
  EXPECT_EQ(probes->key_down_count(), 0u) << "no compositor lets us count keys";
}

// One recorder second on the world's clock.
inline void tick(CaptureWorld& world, const trackers::RecorderContext& context, int seconds) {
  for (int i = 0; i < seconds; ++i) {
    world.clock.advance(std::chrono::seconds(1));
    trackers::activity_tick(context);
  }
}

inline void recording_case(const DesktopUnderTest& desktop) {
  CaptureWorld world;
  world.control->idle_threshold_s = 2;
  auto probes = desktop.make_probes();
  const trackers::RecorderContext context{world.auth, world.captures, world.control, probes};
  const auto typed = [&] {
    desktop.type_keys();
    return soon([&] { return probes->idle_seconds() == 0.0; }, std::chrono::seconds(5));
  };

  TestWindow editor(WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(soon([&] { return front_is(*probes, "orv-editor", "notes.txt"); })) << describe_front(*probes);
  ASSERT_TRUE(typed()) << "idle " << probes->idle_seconds().value_or(-1);
  tick(world, context, 5);

  TestWindow terminal(WindowKind::xwayland, "orv-terminal", "shell");
  const std::string terminal_app = "orv-terminal";  // the X11 class of the XWayland window
  ASSERT_TRUE(soon([&] { return front_is(*probes, terminal_app, "shell"); })) << describe_front(*probes);
  ASSERT_TRUE(typed());
  tick(world, context, 3);  // the first of these closes the editor's row
  // The user stops: once the compositor says so, the threshold's seconds come off the open row.
  ASSERT_TRUE(soon([&] { return probes->idle_seconds().value_or(0) >= 2.5; })) << "never idle";
  tick(world, context, 1);

  auto rows = *world.capture().db->activity_between(0, INT64_MAX);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].app_name, "orv-editor");
  EXPECT_EQ(rows[0].window_title, "notes.txt");
  // No pid is none, never 0.
  const auto pid_of = [&](const TestWindow& window) {
    return desktop.gives_pids ? std::optional<std::int64_t>(window.pid()) : std::nullopt;
  };
  EXPECT_EQ(rows[0].pid, pid_of(editor));
  EXPECT_EQ(rows[0].duration_s, 5);
  EXPECT_EQ(rows[1].app_name, terminal_app);
  EXPECT_EQ(rows[1].pid, pid_of(terminal));
  EXPECT_EQ(rows[1].duration_s, 3 - 2) << "the idle threshold's seconds are not work";
}

inline void screenshot_case(const DesktopUnderTest& desktop) {
  CaptureWorld world;
  auto probes = desktop.make_probes();
  TestWindow editor(WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(soon([&] { return front_is(*probes, "orv-editor", "notes.txt"); })) << describe_front(*probes);
  ASSERT_TRUE(probes->screen_capture_allowed());

  auto displays = probes->displays();
  ASSERT_TRUE(displays && displays->size() == 1u);
  EXPECT_EQ((*displays)[0].width, 1280u);
  EXPECT_EQ((*displays)[0].height, 720u);
  auto screen = probes->capture_display((*displays)[0]);
  ASSERT_TRUE(screen) << screen.error();
  EXPECT_EQ(screen->width, 1280);
  EXPECT_EQ(screen->height, 720);

  auto taken = trackers::capture_now(*world.auth, *world.captures, *world.control, *probes);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(*taken, 1u) << "the front window's shot";
  world.control->set_skip_apps({"Editor"});
  taken = trackers::capture_now(*world.auth, *world.captures, *world.control, *probes);
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(*taken, 0u) << "a privacy app in front is never taken";
  EXPECT_EQ(world.capture().db->screenshots_between(0, INT64_MAX)->size(), 1u);
}

}  // namespace support
