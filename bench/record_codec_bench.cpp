// Throughput of the record codec on a large roster answer, beside nlohmann-json's parser on the
// same bytes for scale.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "sync/records/report_records.h"

namespace {

util::record::ShownInteger shown(std::int64_t value) {
  return {value};
}

std::string roster_body(int lines) {
  records::RosterResp roster;
  for (int i = 0; i < lines; ++i) {
    roster.employees.push_back({.id = "6f1c2d3e-4b5a-4c6d-8e7f-" + std::to_string(100000000000 + i),
                                .email = "person" + std::to_string(i) + "@example.com",
                                .display_name = "Person \"" + std::to_string(i) + "\" \u00e9",
                                .role = "member",
                                .can_manage_account = i % 2 == 0,
                                .last_seen = shown(1700000000 + i),
                                .active_today_s = shown(i * 17),
                                .screenshots_today = shown(i % 40),
                                .focus_pct_today = shown(i % 101)});
  }
  return "{\"employees\":" + util::record::encode(roster.employees) + "}";
}

void DecodeRoster(benchmark::State& state) {
  const std::string body = roster_body(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(util::record::decode<records::RosterResp>(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(DecodeRoster)->Arg(1000);

void EncodeRoster(benchmark::State& state) {
  const auto roster =
      util::record::decode<records::RosterResp>(roster_body(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = util::record::encode(roster->employees);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(EncodeRoster)->Arg(1000);

void NlohmannParseRoster(benchmark::State& state) {
  const std::string body = roster_body(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(NlohmannParseRoster)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
