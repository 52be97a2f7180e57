#include "server/benign_errors.h"
#include "server/routes.h"

namespace server {
namespace {

constexpr std::int64_t kWindowS = 60;
constexpr std::uint32_t kReportsPerWindow = 10;

// Counts one report in the current window; false when the window is full.
bool take_report_slot(util::Guarded<ErrLimit>& err_limit, std::int64_t now) {
  auto limit = err_limit.lock();
  if (now - limit->window_start >= kWindowS) {
    limit->window_start = now;
    limit->count = 0;
  } else if (limit->count >= kReportsPerWindow) {
    return false;
  }
  ++limit->count;
  return true;
}

}  // namespace

int report_error(const AppState& state, const RequestHeaders& headers, const ErrorIn& error) {
  if (auto refused = check_request(headers, state.token)) return *refused;
  if (state.capture_store->auth()->capture_identity().non_family_workspace) return 204;
  if (is_benign_extension_error(error.message)) return 200;
  if (!take_report_slot(state.err_limit, state.clock->now_unix())) return 200;

  obs::Extras extras;
  if (error.stack) extras.emplace_back("stack", *error.stack);
  if (error.context) extras.emplace_back("context", *error.context);
  if (error.url) extras.emplace_back("url", *error.url);
  state.report("extension", extras, error.message);
  return 200;
}

}  // namespace server
