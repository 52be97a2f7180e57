#include "obs/breadcrumbs.h"

namespace obs {

void BreadcrumbRing::push(Breadcrumb crumb) {
  if (capacity_ == 0) return;
  if (crumbs_.size() == capacity_) crumbs_.pop_front();
  crumbs_.push_back(std::move(crumb));
}

}  // namespace obs
