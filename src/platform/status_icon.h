#pragma once
// A status icon of ours that the desktop draws where no tray host does (GNOME's top bar, through
// our shell extension): the tray's image, tooltip, timer text and menu, and the activations of its
// items. Thread-safe; the handlers run on a thread of the icon's own.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One menu entry: "-" is a separator, an empty id heads the submenu of the depth-1 entries after it.
struct StatusItem {
  std::string id;
  std::string label;
  bool enabled = true;
  int depth = 0;  // 0 or 1
  friend bool operator==(const StatusItem&, const StatusItem&) = default;
};

struct StatusView {
  std::string icon;  // "tracking", "idle" or "paused"
  std::string tooltip;
  std::string title;  // the running timer's text, empty without one
  std::vector<StatusItem> items;
  friend bool operator==(const StatusView&, const StatusView&) = default;
};

class StatusIcon {
 public:
  virtual ~StatusIcon() = default;
  // What the icon shows from now on; sent only when it differs from what was sent last.
  virtual void show(StatusView view) = 0;
  // `activated` gets the id of each item the person chose (a click on the icon itself is "open");
  // nullptr removes it. Set it before the first show.
  virtual void on_activated(std::function<void(const std::string& id)> activated) = 0;
  // `shown` is told whether the icon is on screen, at each change; nullptr removes it.
  virtual void on_shown(std::function<void(bool shown)> shown) = 0;
};

}  // namespace platform
