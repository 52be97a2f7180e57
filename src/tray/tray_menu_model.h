#pragma once
// The tray menu as plain values: what the indicator renders and what tests read. Item ids never
// change once a menu is built; labels change only by building a new menu.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tray/tray_scope.h"
#include "tray/tray_tasks.h"

namespace tray {

inline constexpr std::string_view kSeparatorId = "-";
inline constexpr std::size_t kMaxTaskItems = 10;

struct MenuItem {
  std::string id;  // "-" for a separator, empty for the task submenu
  std::string label;
  bool enabled = true;
  std::vector<MenuItem> children;  // a submenu when not empty

  bool is_separator() const { return id == kSeparatorId; }
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

using Menu = std::vector<MenuItem>;

// What a quit does with the recording held while the store cannot take it: nothing held, kept for
// the next start (in the runtime folder), or lost.
enum class HeldAtQuit { none, kept, lost };

// The menu for one scope snapshot: open, the pause switch or the task items, version, quit; while
// recording is held, a line before quit says what quitting does with it. A task list counts only
// when it belongs to the snapshot's epoch.
Menu build_menu(const TrayScope& scope, const std::optional<ScopedTasks>& tasks, std::string_view locale,
                std::string_view version, HeldAtQuit held = HeldAtQuit::none);

// The top-level item with this id, if the menu has one.
MenuItem* find_item(Menu& menu, std::string_view id);

}  // namespace tray
