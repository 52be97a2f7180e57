// The dashboard's answer written straight from the rows must be the very bytes that building the
// value tree and dumping it gave, for every kind of name and number.
#include "commands/dashboard_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_map>

namespace {

using commands::DashboardWriter;
using nlohmann::ordered_json;

struct Row {
  std::int64_t ts;
  std::string app;
  std::int64_t duration_s;
};

// The answer as it was made before: a tree of values, dumped as the transports dump it.
std::string tree_answer(const std::vector<Row>& rows, const DashboardWriter::Counts& counts) {
  std::unordered_map<std::string_view, std::int64_t> totals;
  ordered_json timeline = ordered_json::array();
  for (const auto& row : rows) {
    totals[row.app] += row.duration_s;
    timeline.push_back({{"ts", row.ts}, {"app_name", row.app}, {"duration_s", row.duration_s}});
  }
  std::vector<std::pair<std::string_view, std::int64_t>> sorted(totals.begin(), totals.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  ordered_json by_app = ordered_json::array();
  for (const auto& [app, total] : sorted) by_app.push_back({{"app_name", app}, {"total_s", total}});
  ordered_json out;
  out["total_active_s"] = counts.total_active_s;
  out["top_app"] = by_app.empty() ? ordered_json() : by_app[0]["app_name"];
  out["by_app"] = std::move(by_app);
  out["timeline"] = std::move(timeline);
  out["keypresses"] = counts.keypresses ? ordered_json(*counts.keypresses) : ordered_json();
  out["screenshots"] = counts.screenshots;
  return out.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string written_answer(const std::vector<Row>& rows, DashboardWriter::Counts counts, bool timer_total) {
  DashboardWriter writer;
  for (const auto& row : rows) writer.add({.ts = row.ts, .app_name = row.app, .duration_s = row.duration_s});
  if (!timer_total) counts.total_active_s = writer.total_s();
  return std::string(std::move(writer).finish(counts).text());
}

std::vector<Row> random_rows(std::size_t count, int apps, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({static_cast<std::int64_t>(1'735'689'600 + i * 60),
                    "App " + std::to_string(random() % static_cast<std::uint32_t>(apps)),
                    static_cast<std::int64_t>(random() % 61)});
  }
  return rows;
}

// Many applications with long names: the head outgrows the room kept for it.
std::vector<Row> many_long_names() {
  std::vector<Row> rows;
  for (int i = 0; i < 300; ++i) rows.push_back({i, std::string(60, 'a' + i % 26) + std::to_string(i), i % 7});
  return rows;
}

// Equal totals everywhere: their order is the one the tree gave.
std::vector<Row> ties() {
  std::vector<Row> rows;
  for (int i = 0; i < 64; ++i) rows.push_back({i, "Tied " + std::to_string(i * 37 % 64), 60});
  return rows;
}

TEST(DashboardWriter, WritesTheBytesTheValueTreeGave) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* what;
    std::vector<Row> rows;
    DashboardWriter::Counts counts;
    bool timer_total = false;
  };
  const std::vector<Case> cases = {
      {"no rows", {}, {}},
      {"no rows, timer seconds and counts",
       {},
       {.total_active_s = 42, .keypresses = 7, .screenshots = 3},
       true},
      {"one row", {{1000, "Editor", 30}}, {.keypresses = 9, .screenshots = 1}},
      {"keys not counted on this desktop",
       {{1000, "Editor", 30}},
       {.keypresses = std::nullopt, .screenshots = 1}},
      {"no keys counted", {{1000, "Editor", 30}}, {.keypresses = 0}},
      {"unicode", {{1, "Café", 5}, {2, "日本語の窓", 6}, {3, "🚀 launch", 7}, {4, "line\u2028sep", 1}}, {}},
      {"control characters",
       {{1, "tab\there", 1},
        {2, "\x01\x1f\b\f\n\r", 2},
        {3, std::string("nul\0inside", 10), 3},
        {4, "del\x7f", 4}},
       {}},
      {"empty and very long names",
       {{1, "", 5}, {2, std::string(10'000, 'x'), 6}, {3, "", 7}, {4, "é" + std::string(5'000, '"'), 1}},
       {}},
      {"quotes and backslashes", {{1, R"(say "hi" \ C:\path\)", 10}, {2, "'single'", 3}}, {}},
      {"invalid UTF-8",
       {{1, "\xff\xfe", 1}, {2, "abc\xc3", 2}, {3, "\xe2\x82", 3}, {4, "ok\xc3\xa9\x80", 4}},
       {}},
      {"large and negative numbers",
       {{kMax, "Big", 1'000'000'000'000'000}, {kMin, "Small", -5}, {0, "Big", 1'000'000'000'000'000}},
       {.keypresses = kMax, .screenshots = kMax}},
      {"timer total", {{5, "Editor", 30}}, {.total_active_s = kMin}, true},
      {"equal totals", ties(), {}},
      {"a head larger than its room", many_long_names(), {.keypresses = 1}},
      {"a busy month", random_rows(43'200, 37, 7), {.keypresses = 123'456, .screenshots = 2'880}},
  };
  for (const auto& c : cases) {
    DashboardWriter::Counts counts = c.counts;
    if (!c.timer_total) {
      counts.total_active_s = 0;
      for (const auto& row : c.rows) counts.total_active_s += row.duration_s;
    }
    EXPECT_EQ(written_answer(c.rows, c.counts, c.timer_total), tree_answer(c.rows, counts)) << c.what;
  }
}

TEST(DashboardWriter, AnswerIsValidJsonWithEveryTimelineEntry) {
  auto rows = random_rows(1000, 5, 11);
  auto answer = ordered_json::parse(written_answer(rows, {}, false));
  ASSERT_EQ(answer["timeline"].size(), rows.size());
  EXPECT_EQ(answer["timeline"][999]["ts"], rows[999].ts);
  EXPECT_EQ(answer["by_app"].size(), 5u);
}

}  // namespace
