#pragma once
// Writes the answer of `dashboard_data` as JSON text while the activity rows stream from the
// store: the same bytes as dumping the value tree, without building one (a year is half a million
// timeline entries). Feed it the spans in order, then finish it once.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/text_lookup.h"
#include "storage/rows.h"
#include "util/encoded_json.h"

namespace commands {

class DashboardWriter {
 public:
  DashboardWriter();

  void add(const storage::ActivitySpan& span);
  // Seconds of all spans added so far.
  std::int64_t total_s() const { return total_s_; }

  struct Counts {
    std::int64_t total_active_s = 0;
    std::optional<std::int64_t> keypresses;  // none where the desktop cannot count keys: null, not 0
    std::int64_t screenshots = 0;
  };
  // The whole answer: the head (totals and applications, greatest first) goes before the timeline.
  util::EncodedJson finish(const Counts& counts) &&;

 private:
  struct App {
    std::string encoded;  // the name as a JSON string, encoded once per application
    // What a timeline entry holds between its ts and its duration, padded so that most rows
    // copy it as one fixed-size block; the first middle_size bytes count.
    std::vector<char> row_middle;
    std::size_t middle_size = 0;
    std::int64_t total_s = 0;
  };

  App& app(std::string_view name);
  App& first_sight(std::string_view name);
  std::string head(const Counts& counts) const;

  // Keys are views into names_, which never moves its strings. The map's type and the order of
  // first sight decide the order of equal totals, which must stay as it always was.
  std::deque<std::string> names_;
  std::unordered_map<std::string_view, App> apps_;
  TextLookup<App> lookup_;  // the same applications, found faster for each row
  std::int64_t total_s_ = 0;
  util::EncodedJson timeline_;
  bool empty_ = true;
};

}  // namespace commands
