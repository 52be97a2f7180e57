#include "commands/dashboard_writer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

namespace commands {
namespace {

// Room for the head and a transport's envelope, so that neither moves the timeline.
constexpr std::size_t kHeadroom = 4096;

void append_int(std::string& out, std::int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_int(util::EncodedJson& out, std::int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// As the transports dump strings: invalid UTF-8 replaced, everything else kept as UTF-8.
std::string encode(std::string_view text) {
  return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

DashboardWriter::DashboardWriter() : timeline_(kHeadroom) {
  timeline_.append("[");
}

DashboardWriter::App& DashboardWriter::app(std::string_view name) {
  if (auto found = apps_.find(name); found != apps_.end()) return found->second;
  const std::string& kept = names_.emplace_back(name);
  return apps_.emplace(kept, App{encode(kept), 0}).first->second;
}

void DashboardWriter::add(const storage::ActivitySpan& span) {
  App& entry = app(span.app_name);
  entry.total_s += span.duration_s;
  total_s_ += span.duration_s;
  timeline_.append(empty_ ? R"({"ts":)" : R"(,{"ts":)");
  empty_ = false;
  append_int(timeline_, span.ts);
  timeline_.append(R"(,"app_name":)");
  timeline_.append(entry.encoded);
  timeline_.append(R"(,"duration_s":)");
  append_int(timeline_, span.duration_s);
  timeline_.append("}");
}

std::string DashboardWriter::head(const Counts& counts) const {
  std::vector<std::pair<std::string_view, const App*>> sorted;
  sorted.reserve(apps_.size());
  for (const auto& [name, entry] : apps_) sorted.emplace_back(name, &entry);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.second->total_s > b.second->total_s; });

  std::string out = R"({"total_active_s":)";
  append_int(out, counts.total_active_s);
  out += R"(,"top_app":)";
  out += sorted.empty() ? "null" : sorted.front().second->encoded;
  out += R"(,"by_app":[)";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    out += i == 0 ? R"({"app_name":)" : R"(,{"app_name":)";
    out += sorted[i].second->encoded;
    out += R"(,"total_s":)";
    append_int(out, sorted[i].second->total_s);
    out += "}";
  }
  out += R"(],"timeline":)";
  return out;
}

util::EncodedJson DashboardWriter::finish(const Counts& counts) && {
  timeline_.append(R"(],"keypresses":)");
  append_int(timeline_, counts.keypresses);
  timeline_.append(R"(,"screenshots":)");
  append_int(timeline_, counts.screenshots);
  timeline_.append("}");
  timeline_.prepend(head(counts));
  return std::move(timeline_);
}

}  // namespace commands
