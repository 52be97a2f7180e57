#include "sync/records/report_records.h"

#include <fmt/format.h>

namespace records {

namespace {

// application/x-www-form-urlencoded, byte by byte over the UTF-8 text.
std::string form_encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '*' || c == '-' || c == '.' || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

}  // namespace

std::string append_period_query(const ReportPeriod& period, std::string url) {
  // The query ends where a fragment begins; the pairs go before it.
  const auto fragment = url.find('#');
  std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
  url.resize(url.size() - tail.size());
  const auto mark = url.find('?');
  if (mark == std::string::npos) {
    url += '?';
  } else if (mark + 1 < url.size()) {
    url += '&';
  }
  const std::pair<std::string_view, std::string> pairs[] = {{"from_date", period.from_date},
                                                            {"to_date", period.to_date},
                                                            {"timezone", period.timezone},
                                                            {"from", std::to_string(period.from)},
                                                            {"to", std::to_string(period.to)}};
  bool first = true;
  for (const auto& [name, value] : pairs) {
    if (!first) url += '&';
    first = false;
    url += form_encode(name) + "=" + form_encode(value);
  }
  return url + tail;
}

}  // namespace records
