#include "commands/local_data_commands.h"

#include <algorithm>
#include <future>
#include <string_view>
#include <unordered_map>

#include "commands/current_capture.h"
#include "commands/dashboard_writer.h"
#include "commands/error_text.h"
#include "commands/screenshot_path.h"
#include "storage/rows_json.h"
#include "util/atomic_file.h"
#include "util/crypto.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

struct Range {
  std::int64_t from = 0;
  std::int64_t to = 0;
};

util::Result<Range> read_range(const Args& args) {
  auto from = args.required<std::int64_t>("fromTs");
  if (!from) return std::move(from).take_error();
  auto to = args.required<std::int64_t>("toTs");
  if (!to) return std::move(to).take_error();
  return Range{*from, *to};
}

// Ranges longer than this have their counts read beside the timeline.
constexpr std::uint64_t kCountsBesideFrom = 7 * 24 * 3600;

bool longer_than(Range range, std::uint64_t seconds) {
  return range.to > range.from &&
         static_cast<std::uint64_t>(range.to) - static_cast<std::uint64_t>(range.from) > seconds;
}

// An expected id that is given must be the capture's own; an absent one is not compared.
bool matches(const std::optional<std::string>& expected, const std::optional<std::string>& actual) {
  return !expected || (actual && *actual == *expected);
}

// Releases a result read for `capture` only while its identity is still the current one.
Answer release(const AppState& state, const storage::Capture& capture, ordered_json value) {
  auto released = state.auth->when_current(capture.epoch, [&value] { return std::move(value); });
  if (!released) return std::move(released).take_error();
  return std::move(released).value();
}

template <class Row>
ordered_json newest_first(const std::vector<Row>& rows) {
  ordered_json out = ordered_json::array();
  out.get_ref<ordered_json::array_t&>().reserve(rows.size());
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) out.push_back(*row);
  return out;
}

// Counts of everything but the timeline; total_active_s is the timer's figure when `timer_seconds`,
// else left for the timeline's sum. Each read is a short read of its own, as when they followed the
// timeline.
util::Result<DashboardWriter::Counts> counts_besides_timeline(const AppState& state,
                                                              const storage::Capture& capture, Range range,
                                                              bool timer_seconds) {
  auto shots = capture.db->screenshot_count_between(range.from, range.to);
  if (!shots) return err(shots.error());
  DashboardWriter::Counts counts{.screenshots = *shots};
  // Where this desktop cannot count keys the figure is unknown, not 0 (an X11 day's buckets
  // would make it look like a drop).
  if (state.probes && state.probes->key_counting_available()) {
    auto keys = capture.db->keypresses_between(range.from, range.to);
    if (!keys) return err(keys.error());
    counts.keypresses = *keys;
  }

  // With an expected identity the interface shows the timer's figure: clipped to the range and
  // counting the interval still open.
  if (timer_seconds) {
    auto task_seconds = state.control->task_active_seconds(capture, range.from, range.to);
    if (!task_seconds) return err(task_seconds.error());
    counts.total_active_s = *task_seconds;
  }
  return counts;
}

// Written as text straight from the statement's rows: a year of rows is some 28 MB of answer.
EncodedAnswer dashboard_data(const AppState& state, const Args& args) {
  auto range = read_range(args);
  if (!range) return std::move(range).take_error();
  auto expected_user = args.optional<std::string>("expectedUserId");
  if (!expected_user) return std::move(expected_user).take_error();
  auto expected_business = args.optional<std::string>("expectedBusinessId");
  if (!expected_business) return std::move(expected_business).take_error();

  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();
  if (!matches(*expected_user, capture->user_id) || !matches(*expected_business, capture->business_id))
    return util::err(storage::kCaptureWorkspaceChanged);

  // Over a long range the counts are read on a second reader while the timeline is walked (a year's
  // key buckets take about a third of the walk to sum); over a short one, or without a thread to
  // spare, after it, where a thread's start would cost more than it saves. On every path the future
  // waits for them before the capture goes.
  const bool timer_seconds = *expected_user || *expected_business;
  const auto policy = longer_than(*range, kCountsBesideFrom) ? std::launch::async | std::launch::deferred
                                                             : std::launch::deferred;
  auto pending_counts = std::async(policy, [&state, &capture, &range, timer_seconds] {
    return counts_besides_timeline(state, *capture, *range, timer_seconds);
  });
  DashboardWriter writer;
  // The interval still open counts too, taken before the rows: if it is written meanwhile, its row
  // (same start, same application) is read instead.
  auto open = state.control->open_interval(*capture);
  auto read = capture->db->each_activity_span(range->from, range->to, [&](const storage::ActivitySpan& span) {
    if (open && span.ts == open->ts && span.app_name == open->app_name) open.reset();
    writer.add(span);
  });
  auto counts = pending_counts.get();
  if (!read) return err(read.error());
  if (open && open->duration_s > 0 && open->ts >= range->from && open->ts < range->to)
    writer.add({.ts = open->ts, .app_name = open->app_name, .duration_s = open->duration_s});
  if (!counts) return std::move(counts).take_error();
  if (!timer_seconds) counts->total_active_s = writer.total_s();
  auto answer = std::move(writer).finish(*counts);
  auto released = state.auth->when_current(capture->epoch, [&answer] { return std::move(answer); });
  if (!released) return std::move(released).take_error();
  return std::move(released).value();
}

template <class Read>
Answer newest_rows(const AppState& state, const Args& args, Read read) {
  auto range = read_range(args);
  if (!range) return std::move(range).take_error();
  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();
  auto rows = read(*capture->db, *range);
  if (!rows) return err(rows.error());
  auto released = state.auth->when_current(capture->epoch, [&rows] { return std::move(*rows); });
  if (!released) return std::move(released).take_error();
  return newest_first(*released);
}

Answer keystroke_buckets(const AppState& state, const Args& args) {
  auto range = read_range(args);
  if (!range) return std::move(range).take_error();
  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();
  auto buckets = capture->db->keystrokes_between(range->from, range->to);
  if (!buckets) return err(buckets.error());
  ordered_json out = ordered_json::array();
  for (const auto& bucket : *buckets) out.push_back(storage::row_values<ordered_json>(bucket));
  return release(state, *capture, std::move(out));
}

Answer local_screenshot_data(const AppState& state, const Args& args) {
  auto path = args.required<std::string>("path");
  if (!path) return std::move(path).take_error();
  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();

  // Only a file the recorder stored for this capture may be read, wherever links point.
  auto inside = resolve_inside(capture->screenshots_dir, *path);
  if (!inside) return util::err(kScreenshotOutside);
  auto known = capture->db->has_screenshot(*path);
  if (!known) return err(known.error());
  if (!*known) return util::err(kScreenshotOutside);

  auto bytes = util::read_file(*inside);
  if (!bytes) return std::move(bytes).take_error();
  auto url = state.auth->when_current(capture->epoch, [&bytes] {
    return ordered_json("data:image/webp;base64," + util::base64_encode(*bytes));
  });
  if (!url) return std::move(url).take_error();
  return std::move(url).value();
}

}  // namespace

void register_local_data_commands(Dispatcher& dispatcher, const AppState& state) {
  // All off the dispatching thread: a long range takes a while to read, a screenshot to load, and
  // the window must keep drawing.
  dispatcher.add_encoded("dashboard_data", Kind::async,
                         [&state](const Args& args) { return dashboard_data(state, args); });
  dispatcher.add("browser_visits", Kind::async, [&state](const Args& args) {
    return newest_rows(state, args,
                       [](storage::Db& db, Range r) { return db.browser_visits_between(r.from, r.to); });
  });
  dispatcher.add("screenshot_list", Kind::async, [&state](const Args& args) {
    return newest_rows(state, args,
                       [](storage::Db& db, Range r) { return db.screenshots_between(r.from, r.to); });
  });
  dispatcher.add("keystroke_buckets", Kind::async,
                 [&state](const Args& args) { return keystroke_buckets(state, args); });
  dispatcher.add("local_screenshot_data", Kind::async,
                 [&state](const Args& args) { return local_screenshot_data(state, args); });
}

}  // namespace commands
