#include "obs/report.h"

namespace obs {

// Without a running error-reporting client a report goes nowhere.
void capture_message(std::string_view, const Extras&, std::string_view, Level) {}

}  // namespace obs
