#pragma once
// The work of the three routes once the request has been read, free of any HTTP library: each
// takes the request's parts and answers a status (and for "/whoami" a body).
#include <optional>
#include <string>
#include <variant>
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

// A visit to "/ingest" that passed the request check and its capture's tests, waiting for the write.
struct PendingVisit {
  storage::Capture capture;
  VisitIn visit;
};

// POST "/ingest" up to the write: the status to answer at once (401/403 request check, 503
// capture store unavailable, 204 not recorded), or the visit to write.
std::variant<int, PendingVisit> prepare_visit(const AppState& state, const RequestHeaders& headers,
                                              VisitIn visit);

// Writes visits of one capture epoch in one transaction, under the session lock and the tracker
// control's lock; answers each visit's status in order: 200 written, 204 not written (also when
// the identity moved meanwhile), 500 the store's write failed.
std::vector<int> write_visits(const AppState& state, const storage::Capture& capture,
                              const std::vector<VisitIn>& visits);

// POST "/report-error": 200 taken (reported or dropped), 204 in a task-timer workspace, 401/403.
int report_error(const AppState& state, const RequestHeaders& headers, const ErrorIn& error);

}  // namespace server
