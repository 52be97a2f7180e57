#include "commands/task_capture.h"

#include <algorithm>

#include "commands/current_capture.h"
#include "commands/error_text.h"
#include "sync/policy_refresh.h"
#include "util/uuid.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

constexpr const char* kAnotherTimerRunning = "another task timer is running";

TimerStartPermissions policy_unavailable() {
  return {{TimerStartBlocker::policy_unavailable}, std::nullopt};
}

std::int64_t floor_seconds(std::int64_t ms) {
  return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

std::int64_t now_ms(const AppState& state) {
  return std::max<std::int64_t>(0, state.control->clock().now_unix_ms());
}

util::Result<std::optional<RequiredCapture>> requirements_at(const AppState& state, std::uint64_t epoch) {
  return state.auth->when_current(epoch,
                                  [&] { return ready_requirements(*state.settings, *state.control, epoch); });
}

// A locked step's own outcome, or "session changed".
template <class T>
util::Result<T> flatten(util::Result<util::Result<T>> outcome) {
  if (!outcome) return std::move(outcome).take_error();
  return std::move(*outcome);
}

}  // namespace

std::string_view to_string(TimerStartBlocker blocker) {
  switch (blocker) {
    case TimerStartBlocker::policy_unavailable:
      return "policy_unavailable";
    case TimerStartBlocker::screen_capture_consent:
      return "screen_capture_consent";
    case TimerStartBlocker::screen_recording:
      return "screen_recording";
    case TimerStartBlocker::activity_counts_consent:
      return "activity_counts_consent";
    case TimerStartBlocker::browser_tracking:
      return "browser_tracking";
    case TimerStartBlocker::chrome_not_installed:
      return "chrome_not_installed";
    case TimerStartBlocker::chrome_not_running:
      return "chrome_not_running";
    case TimerStartBlocker::chrome_automation:
      return "chrome_automation";
    case TimerStartBlocker::browser_unsupported:
      return "browser_unsupported";
  }
  return "policy_unavailable";
}

ordered_json to_json(const TimerStartPermissions& permissions) {
  ordered_json blockers = ordered_json::array();
  for (auto blocker : permissions.blockers) blockers.push_back(to_string(blocker));
  return ordered_json{{"blockers", std::move(blockers)},
                      {"started_at_ms", permissions.started_at_ms ? ordered_json(*permissions.started_at_ms)
                                                                  : ordered_json()}};
}

ordered_json to_json(const StoppedTaskCapture& stopped) {
  return ordered_json{{"ended_at_ms", stopped.ended_at_ms}, {"total_active_s", stopped.total_active_s}};
}

std::vector<TimerStartBlocker> RequiredCapture::blockers(platform::Probes& probes, bool tab_sampler) const {
  std::vector<TimerStartBlocker> found;
  if (screenshots_required) {
    if (!screenshots_consented) {
      found.push_back(TimerStartBlocker::screen_capture_consent);
    } else if (!probes.screen_capture_allowed()) {
      found.push_back(TimerStartBlocker::screen_recording);
    }
  }
  if (browser_urls_required) {
    if (!tab_sampler) {
      found.push_back(TimerStartBlocker::browser_unsupported);
    } else if (!browser_urls_consented) {
      found.push_back(TimerStartBlocker::browser_tracking);
    } else {
      switch (probes.browser_automation_status(false)) {
        case platform::BrowserAutomationState::granted:
          break;
        case platform::BrowserAutomationState::not_installed:
          found.push_back(TimerStartBlocker::chrome_not_installed);
          break;
        case platform::BrowserAutomationState::not_running:
          found.push_back(TimerStartBlocker::chrome_not_running);
          break;
        default:
          found.push_back(TimerStartBlocker::chrome_automation);
      }
    }
  }
  if (activity_counts_required && !activity_counts_consented) {
    found.push_back(TimerStartBlocker::activity_counts_consent);
  }
  return found;
}

util::Result<storage::Capture> workspace_capture(storage::CaptureStore& captures,
                                                 const ExpectedIdentity& expected) {
  auto capture = current_capture(captures);
  if (capture && (!capture->non_family_workspace || capture->user_id != expected.user_id ||
                  capture->business_id != expected.business_id)) {
    return util::err(storage::kCaptureWorkspaceChanged);
  }
  return capture;
}

std::optional<RequiredCapture> ready_requirements(const settings::SettingsState& settings,
                                                  const trackers::TrackerControl& control,
                                                  std::uint64_t epoch) {
  const auto status = settings.policy_status(epoch);
  auto local = settings.settings.lock();
  if (!status.managed || status.family || !local->onboarding_completed || !control.policy_is_fresh(epoch)) {
    return std::nullopt;
  }
  return RequiredCapture{.screenshots_required = status.require_screenshots,
                         .screenshots_consented = local->screenshot_consented,
                         .browser_urls_required = status.require_browser_urls,
                         .browser_urls_consented = local->workspace_browser_consented,
                         .activity_counts_required = status.require_activity_counts,
                         .activity_counts_consented = local->activity_counts_consented};
}

util::Result<TimerStartPermissions> check_timer_start_permissions(const AppState& state,
                                                                  const ExpectedIdentity& expected) {
  std::uint64_t epoch = 0;
  {
    auto capture = workspace_capture(*state.captures, expected);
    if (!capture) return std::move(capture).take_error();
    epoch = capture->epoch;
  }
  auto refreshed =
      syncing::refresh_workspace_policy(*state.settings, *state.captures, *state.control, state.auth, epoch);
  if ((refreshed && refreshed->changed) || state.auth->epoch() != epoch) {
    if (state.events) state.events->emit("capture-policy-updated", nullptr);
  }

  auto first = requirements_at(state, epoch);
  if (!first) return std::move(first).take_error();
  if (!*first || !refreshed) return policy_unavailable();
  const auto blockers = (*first)->blockers(*state.probes);
  auto second = requirements_at(state, epoch);
  if (!second) return std::move(second).take_error();
  if (*second != *first) return policy_unavailable();
  return TimerStartPermissions{blockers, std::nullopt};
}

util::Result<TimerStartPermissions> start_task_capture(const AppState& state,
                                                       const ExpectedIdentity& expected,
                                                       const std::string& task_id,
                                                       std::optional<std::int64_t> resume_started_at_ms) {
  if (!util::Uuid::parse(task_id)) return util::err("invalid task ID");
  auto capture = workspace_capture(*state.captures, expected);
  if (!capture) return std::move(capture).take_error();
  const auto epoch = capture->epoch;
  const auto generation = state.control->activity_timer_generation();

  auto first = requirements_at(state, epoch);
  if (!first) return std::move(first).take_error();
  if (!*first) return policy_unavailable();
  const auto blockers = (*first)->blockers(*state.probes);

  return flatten(state.auth->when_current(epoch, [&]() -> util::Result<TimerStartPermissions> {
    if (ready_requirements(*state.settings, *state.control, epoch) != *first) return policy_unavailable();
    if (state.control->activity_timer_generation() != generation) return policy_unavailable();
    if (!blockers.empty()) return TimerStartPermissions{blockers, std::nullopt};
    auto running = state.control->current_activity_timer(epoch);
    if (running) {
      if (running->task_id != task_id) return util::err(kAnotherTimerRunning);
      return TimerStartPermissions{{}, running->started_at_ms};
    }
    const auto now = now_ms(state);
    const auto start = resume_started_at_ms && *resume_started_at_ms > 0 && *resume_started_at_ms <= now
                           ? *resume_started_at_ms
                           : now;
    auto started =
        state.control->set_activity_timer(*capture, trackers::ActivityTimer{task_id, epoch, start});
    if (!started) return std::move(started).take_error();
    return TimerStartPermissions{{}, start};
  }));
}

util::Result<StoppedTaskCapture> stop_task_capture(const AppState& state, const ExpectedIdentity& expected,
                                                   const StopRequest& request) {
  auto capture = workspace_capture(*state.captures, expected);
  if (!capture) return std::move(capture).take_error();
  return flatten(state.auth->when_current(capture->epoch, [&]() -> util::Result<StoppedTaskCapture> {
    auto running = state.control->current_activity_timer(capture->epoch);
    if (request.task_id && running && running->task_id != *request.task_id) {
      return util::err(kAnotherTimerRunning);
    }
    if (auto stopped = state.control->set_activity_timer(*capture, std::nullopt); !stopped) {
      return std::move(stopped).take_error();
    }
    const auto now = now_ms(state);
    const auto start = request.started_at_ms.value_or(running ? running->started_at_ms : now);
    const auto end = std::max(start, std::min(now, request.stop_requested_at_ms.value_or(now)));
    auto total = state.control->task_active_seconds(*capture, floor_seconds(start), floor_seconds(end));
    if (!total) return err(total.error());
    return StoppedTaskCapture{end, *total};
  }));
}

}  // namespace commands
