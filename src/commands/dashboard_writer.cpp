#include "commands/dashboard_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

namespace commands {
namespace {

// Room for the head and a transport's envelope, so that neither moves the timeline.
constexpr std::size_t kHeadroom = 4096;

// The widest 64-bit integer, "-9223372036854775808".
constexpr std::size_t kIntDigits = 20;
// A timeline entry without its application's part: `,{"ts":`, two integers and `}`.
constexpr std::size_t kRowBytesBesidesApp = 7 + 2 * kIntDigits + 1;
// An application's part of a row up to this size is copied as a block of this size, which the
// compiler does in a few moves instead of a call; the bytes past it are overwritten next.
constexpr std::size_t kMiddleBlock = 64;

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_int(char* out, std::int64_t value) {
  return std::to_chars(out, out + kIntDigits, value).ptr;
}

void append_int(std::string& out, std::int64_t value) {
  char digits[kIntDigits];
  out.append(digits, put_int(digits, value));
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
  if (App* found = lookup_.find(name)) return *found;
  return first_sight(name);
}

DashboardWriter::App& DashboardWriter::first_sight(std::string_view name) {
  const std::string& kept = names_.emplace_back(name);
  std::string encoded = encode(kept);
  const std::string middle = R"(,"app_name":)" + encoded + R"(,"duration_s":)";
  std::vector<char> padded(std::max(middle.size(), kMiddleBlock));
  std::copy(middle.begin(), middle.end(), padded.begin());
  App& entry =
      apps_.emplace(kept, App{std::move(encoded), std::move(padded), middle.size(), 0}).first->second;
  lookup_.add(kept, &entry);
  return entry;
}

// Written in place: one capacity check and one copy of the application's part per row.
void DashboardWriter::add(const storage::ActivitySpan& span) {
  App& entry = app(span.app_name);
  entry.total_s += span.duration_s;
  total_s_ += span.duration_s;
  char* out = timeline_.room(kRowBytesBesidesApp + entry.row_middle.size());
  if (!empty_) *out++ = ',';
  empty_ = false;
  out = put(out, R"({"ts":)");
  out = put_int(out, span.ts);
  if (entry.middle_size <= kMiddleBlock)
    std::memcpy(out, entry.row_middle.data(), kMiddleBlock);
  else
    std::memcpy(out, entry.row_middle.data(), entry.middle_size);
  out += entry.middle_size;
  out = put_int(out, span.duration_s);
  *out++ = '}';
  timeline_.commit(out);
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
  std::string tail = R"(],"keypresses":)";
  if (counts.keypresses)
    append_int(tail, *counts.keypresses);
  else
    tail += "null";
  tail += R"(,"screenshots":)";
  append_int(tail, counts.screenshots);
  tail += "}";
  timeline_.append(tail);
  timeline_.prepend(head(counts));
  return std::move(timeline_);
}

}  // namespace commands
