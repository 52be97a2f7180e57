#include "tray/tray_menu_model.h"

#include <algorithm>

#include <fmt/format.h>

#include "tray/tray_labels.h"
#include "tray/tray_texts.h"

namespace tray {
namespace {

MenuItem item(std::string id, std::string label, bool enabled = true) {
  return MenuItem{std::move(id), std::move(label), enabled, {}};
}

MenuItem separator() {
  return MenuItem{std::string(kSeparatorId), "", true, {}};
}

std::string task_label(const TrayTask& task) {
  if (task.project.empty()) return shorten(task.title);
  return fmt::format("{} · {}", task.project, shorten(task.title));
}

void append_task_block(Menu& menu, const TrayScope& scope, const std::optional<ScopedTasks>& tasks,
                       std::string_view locale) {
  const bool tasks_count = tasks && tasks->epoch == scope.epoch;
  if (scope.timer) {
    auto title = timer_title(scope, tasks);
    auto label = tr(locale, "stopTimer");
    if (title) label = fmt::format("{} · {}", label, shorten(*title));
    menu.push_back(item(fmt::format("timer:stop:{}:{}", scope.epoch, scope.timer->task_id), label));
    menu.push_back(separator());
    return;
  }
  if (!tasks_count || tasks->tasks.empty()) return;
  MenuItem submenu = item("", tr(locale, "startTask"));
  auto count = std::min(tasks->tasks.size(), kMaxTaskItems);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& task = tasks->tasks[i];
    submenu.children.push_back(
        item(fmt::format("timer:start:{}:{}", scope.epoch, task.id), task_label(task)));
  }
  menu.push_back(std::move(submenu));
  menu.push_back(separator());
}

}  // namespace

Menu build_menu(const TrayScope& scope, const std::optional<ScopedTasks>& tasks, std::string_view locale,
                std::string_view version, HeldAtQuit held) {
  Menu menu;
  menu.push_back(item("open", tr(locale, "open")));
  menu.push_back(separator());
  if (scope.task_mode) {
    append_task_block(menu, scope, tasks, locale);
  } else {
    menu.push_back(item("start", tr(locale, "start"), false));
    menu.push_back(item("stop", tr(locale, "stop")));
    menu.push_back(separator());
  }
  menu.push_back(item("version", fmt::format("{} {}", tr(locale, "version"), version), false));
  if (held != HeldAtQuit::none) {
    auto says = held == HeldAtQuit::kept ? tr(locale, "held_kept") : tr(locale, "held_lost");
    menu.push_back(item("held", std::move(says), false));
  }
  menu.push_back(item("quit", tr(locale, "quit"), !scope.timer));
  return menu;
}

MenuItem* find_item(Menu& menu, std::string_view id) {
  auto found = std::find_if(menu.begin(), menu.end(), [id](const MenuItem& entry) { return entry.id == id; });
  return found == menu.end() ? nullptr : &*found;
}

}  // namespace tray
