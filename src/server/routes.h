#pragma once
// The work of the three routes once the request has been read, free of any HTTP library: each
// takes the request's parts and answers a status (and for "/whoami" a body).
#include <optional>
#include <string>
#include <vector>

#include "server/app_state.h"
#include "server/extension_bodies.h"
#include "server/request_check.h"

namespace server {

struct WhoamiAnswer {
  int status = 200;
  std::string body;  // JSON when the status is 200, else empty
};

// GET "/whoami": the server's name, environment, installation id and token; 403 for a web page.
WhoamiAnswer whoami(const AppState& state, const std::optional<std::string>& origin);

// One POST "/ingest" whose body has been read.
struct IngestRequest {
  RequestHeaders headers;
  VisitIn visit;
};

// POST "/ingest" for every request waiting, answered in order: 401/403 request check, 503
// capture store unavailable or its disk full (with rows held before them, or for these), 204 not
// written (also when the identity moved meanwhile), 500 the store's write failed otherwise, 200
// written. The visits to write go into the store in one transaction,
// under the session lock and the tracker control's lock.
std::vector<int> ingest(const AppState& state, const std::vector<IngestRequest>& requests);

// POST "/report-error": 200 taken (reported or dropped), 204 in a task-timer workspace, 401/403.
int report_error(const AppState& state, const RequestHeaders& headers, const ErrorIn& error);

}  // namespace server
