#include "platform/x11/window_layout.h"

#include <algorithm>
#include <memory>

namespace platform {
namespace {

struct XFreer {
  void operator()(Window* windows) const { XFree(windows); }
};

struct Tree {
  Window parent = None;
  std::vector<Window> children;  // bottom of the stack first
};

std::optional<Tree> query_tree(Display* display, Window window) {
  Window root = None;
  Tree tree;
  Window* raw = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &tree.parent, &raw, &count)) return std::nullopt;
  const std::unique_ptr<Window, XFreer> children(raw);
  tree.children.assign(raw, raw + count);
  return tree;
}

std::optional<Box> root_origin(const XConnection& x, Window window) {
  Box origin;
  Window child = None;
  if (!XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &origin.x, &origin.y, &child))
    return std::nullopt;
  return origin;
}

// The siblings of `window` above it in `parent`'s stack that draw something, border included; with
// no window, every child of `parent` (only the override-redirect ones where asked).
std::optional<std::vector<std::pair<Window, Box>>> drawn_above(const XConnection& x, Window window,
                                                               Window parent, bool pop_ups_only = false) {
  const auto siblings = query_tree(x.display(), parent);
  const auto origin = root_origin(x, parent);
  if (!siblings || !origin) return std::nullopt;
  auto it = siblings->children.begin();
  if (window != None) {
    it = std::find(siblings->children.begin(), siblings->children.end(), window);
    if (it == siblings->children.end()) return std::nullopt;
    ++it;
  }
  std::vector<std::pair<Window, Box>> above;
  for (; it != siblings->children.end(); ++it) {
    XWindowAttributes a{};
    // A sibling gone meanwhile draws nothing; the check after the shot sees the change.
    if (!XGetWindowAttributes(x.display(), *it, &a)) continue;
    if (a.map_state != IsViewable || a.c_class != InputOutput || (pop_ups_only && !a.override_redirect))
      continue;
    above.emplace_back(*it, Box{origin->x + a.x, origin->y + a.y, a.width + 2 * a.border_width,
                                a.height + 2 * a.border_width});
  }
  return above;
}

}  // namespace

Box intersect(const Box& a, const Box& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool WindowLayout::covered() const {
  return std::any_of(above.begin(), above.end(),
                     [&](const auto& window) { return !intersect(box, window.second).empty(); });
}

std::optional<WindowLayout> read_layout(const XConnection& x, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x.display(), window, &attributes)) return std::nullopt;
  const auto origin = root_origin(x, window);
  if (!origin) return std::nullopt;
  WindowLayout layout{.box = {origin->x, origin->y, attributes.width, attributes.height}};
  for (Window current = window; current != x.root();) {
    const auto tree = query_tree(x.display(), current);
    if (!tree || tree->parent == None) return std::nullopt;
    auto above = drawn_above(x, current, tree->parent);
    if (!above) return std::nullopt;
    layout.above.insert(layout.above.end(), above->begin(), above->end());
    current = tree->parent;
  }
  return layout;
}

std::optional<std::vector<std::pair<Window, Box>>> drawn_pop_ups(const XConnection& x) {
  return drawn_above(x, None, x.root(), /*pop_ups_only=*/true);
}

std::optional<Window> top_level_of(const XConnection& x, Window window) {
  for (Window current = window;;) {
    const auto tree = query_tree(x.display(), current);
    if (!tree || tree->parent == None) return std::nullopt;
    if (tree->parent == x.root()) return current;
    current = tree->parent;
  }
}

Box screen_box(const XConnection& x) {
  const int screen = DefaultScreen(x.display());
  return {0, 0, DisplayWidth(x.display(), screen), DisplayHeight(x.display(), screen)};
}

}  // namespace platform
