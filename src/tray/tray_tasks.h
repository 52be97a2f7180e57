#pragma once
// What the interface mirrors into the tray: its open tasks and its running task timer, and the
// pair of them bound to the identity epoch they were handed over for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/record_codec.h"

namespace tray {

// One open task.
struct TrayTask {
  std::string id;  // used verbatim in the menu item id
  std::string title;
  std::string project;  // may be empty

  static constexpr std::string_view record_name = "TrayTask";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("id", &TrayTask::id),
                      util::record::field("title", &TrayTask::title),
                      util::record::field("project", &TrayTask::project)};
  }
  friend bool operator==(const TrayTask&, const TrayTask&) = default;
};

// The interface's running task timer.
struct TrayTimer {
  std::string task_id;
  std::string title;
  std::int64_t started_at_ms = 0;  // Unix ms

  static constexpr std::string_view record_name = "TrayTimer";
  static constexpr auto record_fields() {
    return std::tuple{util::record::field("task_id", &TrayTimer::task_id),
                      util::record::field("title", &TrayTimer::title),
                      util::record::field("started_at_ms", &TrayTimer::started_at_ms)};
  }
  friend bool operator==(const TrayTimer&, const TrayTimer&) = default;
};

// What set_tray_tasks last handed over.
struct ScopedTasks {
  std::vector<TrayTask> tasks;  // in the interface's order
  std::optional<TrayTimer> timer;
  std::uint64_t epoch = 0;
};

}  // namespace tray
