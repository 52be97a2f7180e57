#pragma once
// The batch request of a sync pass: pending rows to "/v1/sync/batch" with the session's bearer
// token, at most two attempts (one token refresh after a 401 on the first), with its own log lines.
#include <chrono>
#include <stop_token>

#include "sync/backend_client.h"
#include "sync/records/batch_records.h"
#include "util/result.h"

namespace syncing {

inline constexpr std::chrono::milliseconds kBatchTimeout{30'000};

// The service's answer, or "not logged in", the refresh's error, "network error: ...", the
// decoder's text for an undecodable 2xx body, or the status text of any other answer. A stop
// requested while the request is out abandons it: without its answer the rows count as not sent.
util::Result<records::BatchResp> sync_batch(BackendClient& client, const records::BatchReq& batch,
                                            std::chrono::milliseconds timeout = kBatchTimeout,
                                            std::stop_token stop = {});

}  // namespace syncing
