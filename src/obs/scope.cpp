#include "obs/scope.h"

namespace obs {

void Scope::add_breadcrumb(Breadcrumb crumb) {
  std::lock_guard lock(mutex_);
  breadcrumbs_.push(std::move(crumb));
}

void Scope::set_tag(std::string key, std::string value) {
  std::lock_guard lock(mutex_);
  tags_[std::move(key)] = std::move(value);
}

void Scope::set_user(nlohmann::json user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

void Scope::apply(Event& event, const TemporaryScope& temporary) const {
  {
    std::lock_guard lock(mutex_);
    event.breadcrumbs = breadcrumbs_.snapshot();
    for (const auto& [key, value] : tags_) event.tags.emplace(key, value);
    if (user_ && !event.user) event.user = user_;
  }
  for (const auto& [key, value] : temporary.tags) event.tags[key] = value;
  for (const auto& extra : temporary.extras) event.extras.push_back(extra);
}

}  // namespace obs
