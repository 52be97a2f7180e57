#pragma once
// Event timestamps as the analytics service reads them.
#include <chrono>
#include <string>

namespace analytics {

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" in UTC: the fraction has up to nine digits without trailing
// zeros and is left out when the time falls on a whole second. The system clock's range
// (years 1677 to 2262) always fits the four-digit year.
std::string rfc3339_utc(std::chrono::system_clock::time_point time);

}  // namespace analytics
