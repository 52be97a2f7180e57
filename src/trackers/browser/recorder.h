#pragma once
// The browser visit recorder's state, kept in TrackerControl::browser: the open visit of the
// front tab and the scope and identity it was opened under.
#include <cstdint>
#include <optional>
#include <string>

namespace trackers::browser {

// The scope a visit is recorded under (see TrackerControl::activity_scope).
struct BrowserScope {
  std::uint64_t settings_seq = 0;
  std::uint64_t generation = 0;
  std::int64_t since = 0;
  std::int64_t floor = 0;  // max(resume_floor, since)
  bool domain_only = false;

  friend bool operator==(const BrowserScope&, const BrowserScope&) = default;
};

// The open visit, Unix seconds.
struct Visits {
  std::string url;
  std::optional<std::string> page_title;
  std::string browser;
  std::int64_t first_seen = 0;
  std::int64_t last_seen = 0;
};

struct Recorder {
  std::optional<std::uint64_t> epoch;  // capture epoch it is bound to
  std::optional<Visits> open;
  std::optional<BrowserScope> scope;  // under which the open visit was opened
};

}  // namespace trackers::browser
