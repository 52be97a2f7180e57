#pragma once
// The error texts of a refusal by the hosted service. Callers and the web interface test these
// texts ("rejected: backend returned 403", "backend returned 401"), so their form is fixed.
#include <string>
#include <string_view>

namespace syncing {

// A 4xx other than 401 (refresh and retry), 408 and 429 (try later): not worth sending again.
bool is_permanent_refusal(long status);

// "[rejected: ]backend returned <code> <standard reason>[: <body>]". The reason is the standard phrase
// of the code ("<unknown status code>" when it has none), never the one the server sent; the body is
// kept whole, with invalid UTF-8 replaced by U+FFFD.
std::string backend_error_text(long status, std::string_view body);

}  // namespace syncing
