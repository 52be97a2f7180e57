#pragma once
// What every event of the client carries: the breadcrumbs and anything set on the client's
// scope. A TemporaryScope holds the tags and extras of one report only, so nothing of one report
// leaks into the next. Scope is safe to use from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "obs/breadcrumbs.h"
#include "obs/event.h"

namespace obs {

struct TemporaryScope {
  std::map<std::string, std::string> tags;
  std::vector<std::pair<std::string, std::string>> extras;
};

class Scope {
 public:
  explicit Scope(std::size_t max_breadcrumbs) : breadcrumbs_(max_breadcrumbs) {}

  void add_breadcrumb(Breadcrumb crumb);
  void set_tag(std::string key, std::string value);
  void set_user(nlohmann::json user);

  // Lays the scope, then the temporary scope over it, onto `event`.
  void apply(Event& event, const TemporaryScope& temporary) const;

 private:
  mutable std::mutex mutex_;
  BreadcrumbRing breadcrumbs_;
  std::map<std::string, std::string> tags_;
  std::optional<nlohmann::json> user_;
};

}  // namespace obs
