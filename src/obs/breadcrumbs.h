#pragma once
// The last N breadcrumbs, oldest first; older ones fall out. Not locked: its owner locks.
#include <cstddef>
#include <deque>
#include <vector>

#include "obs/event.h"

namespace obs {

class BreadcrumbRing {
 public:
  explicit BreadcrumbRing(std::size_t capacity) : capacity_(capacity) {}

  void push(Breadcrumb crumb);
  std::vector<Breadcrumb> snapshot() const { return {crumbs_.begin(), crumbs_.end()}; }

 private:
  std::size_t capacity_;
  std::deque<Breadcrumb> crumbs_;
};

}  // namespace obs
