#include "sync/records/report_records.h"

#include "net/curl_request.h"

namespace records {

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
  url += net::form_encode({{"from_date", period.from_date},
                           {"to_date", period.to_date},
                           {"timezone", period.timezone},
                           {"from", std::to_string(period.from)},
                           {"to", std::to_string(period.to)}});
  return url + tail;
}

}  // namespace records
