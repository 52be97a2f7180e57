#pragma once
// The task timer as the interface drives it: what keeps a timer from starting (consents the
// workspace requires, the screen-capture permission, Chrome's state, an unconfirmed policy), the
// start for one task and the stop with the active seconds of its span.
//
// Every operation first matches the current capture against the identity the caller expects and
// then changes the timer gate only under the session lock at that capture's epoch. The probes run
// with no lock held, so a start re-reads the requirements and the gate's generation afterwards and
// answers "policy_unavailable" when either moved.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/app_state.h"
#include "platform/native_tab_sampler.h"
#include "util/result.h"

namespace commands {

enum class TimerStartBlocker : std::uint8_t {
  policy_unavailable,
  screen_capture_consent,
  screen_recording,
  activity_counts_consent,
  browser_tracking,
  chrome_not_installed,
  chrome_not_running,
  chrome_automation,
  browser_unsupported,
};

std::string_view to_string(TimerStartBlocker blocker);

struct TimerStartPermissions {
  std::vector<TimerStartBlocker> blockers;  // in the order found
  std::optional<std::int64_t> started_at_ms;

  bool operator==(const TimerStartPermissions&) const = default;
};

struct StoppedTaskCapture {
  std::int64_t ended_at_ms = 0;
  std::int64_t total_active_s = 0;
};

nlohmann::ordered_json to_json(const TimerStartPermissions& permissions);
nlohmann::ordered_json to_json(const StoppedTaskCapture& stopped);

// What the workspace requires and what the user consented to, compared as a whole.
struct RequiredCapture {
  bool screenshots_required = false;
  bool screenshots_consented = false;
  bool browser_urls_required = false;
  bool browser_urls_consented = false;
  bool activity_counts_required = false;
  bool activity_counts_consented = false;

  bool operator==(const RequiredCapture&) const = default;

  // Asks the probes (which may block); never prompts the user. Without a tab sampler a browser
  // URL requirement is "browser_unsupported", as neither a consent nor Chrome can meet it.
  std::vector<TimerStartBlocker> blockers(platform::Probes& probes,
                                          bool tab_sampler = platform::kNativeTabSampler) const;
};

// Who the caller believes is recording.
struct ExpectedIdentity {
  std::string user_id;
  std::string business_id;
};

// The current task-timer capture if it belongs to `expected`.
util::Result<storage::Capture> workspace_capture(storage::CaptureStore& captures,
                                                 const ExpectedIdentity& expected);

// The requirements of a managed, non-family policy confirmed for `epoch` within 120 s, once
// onboarding is done; none otherwise. Run under the session lock at `epoch`.
std::optional<RequiredCapture> ready_requirements(const settings::SettingsState& settings,
                                                  const trackers::TrackerControl& control,
                                                  std::uint64_t epoch);

// Refreshes the policy of the capture's epoch and reports the blockers; changes no timer.
util::Result<TimerStartPermissions> check_timer_start_permissions(const AppState& state,
                                                                  const ExpectedIdentity& expected);

// Starts the timer for `task_id` (a UUID text, kept as sent) or confirms the one running for it.
util::Result<TimerStartPermissions> start_task_capture(const AppState& state,
                                                       const ExpectedIdentity& expected,
                                                       const std::string& task_id,
                                                       std::optional<std::int64_t> resume_started_at_ms);

struct StopRequest {
  std::optional<std::string> task_id;
  std::optional<std::int64_t> started_at_ms;
  std::optional<std::int64_t> stop_requested_at_ms;
};

// Stops the timer (refused while another task's runs) and counts the active seconds of its span.
util::Result<StoppedTaskCapture> stop_task_capture(const AppState& state, const ExpectedIdentity& expected,
                                                   const StopRequest& request);

}  // namespace commands
