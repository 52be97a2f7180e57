#include "commands/timer_commands.h"

#include "commands/task_capture.h"
#include "tray/tray_menu.h"

namespace commands {
namespace {

util::Result<ExpectedIdentity> expected_identity(const Args& args) {
  auto user_id = args.required<std::string>("expectedUserId");
  if (!user_id) return std::move(user_id).take_error();
  auto business_id = args.required<std::string>("expectedBusinessId");
  if (!business_id) return std::move(business_id).take_error();
  return ExpectedIdentity{std::move(*user_id), std::move(*business_id)};
}

// The tray shows the timer: re-render it (the tray posts the render to the main loop).
void refresh_tray(const AppState& state) {
  if (state.tray) state.tray->refresh();
}

template <class T>
Answer answer(util::Result<T> outcome) {
  if (!outcome) return std::move(outcome).take_error();
  return to_json(*outcome);
}

Answer check(const AppState& state, const Args& args) {
  auto expected = expected_identity(args);
  if (!expected) return std::move(expected).take_error();
  return answer(check_timer_start_permissions(state, *expected));
}

Answer start(const AppState& state, const Args& args) {
  auto expected = expected_identity(args);
  if (!expected) return std::move(expected).take_error();
  auto task_id = args.required<std::string>("taskId");
  if (!task_id) return std::move(task_id).take_error();
  auto resume = args.optional<std::int64_t>("resumeStartedAtMs");
  if (!resume) return std::move(resume).take_error();
  auto started = start_task_capture(state, *expected, *task_id, *resume);
  refresh_tray(state);
  return answer(std::move(started));
}

Answer stop(const AppState& state, const Args& args) {
  auto expected = expected_identity(args);
  if (!expected) return std::move(expected).take_error();
  auto task_id = args.optional<std::string>("taskId");
  if (!task_id) return std::move(task_id).take_error();
  auto started = args.optional<std::int64_t>("startedAtMs");
  if (!started) return std::move(started).take_error();
  auto requested = args.optional<std::int64_t>("stopRequestedAtMs");
  if (!requested) return std::move(requested).take_error();
  auto stopped = stop_task_capture(state, *expected, StopRequest{*task_id, *started, *requested});
  refresh_tray(state);
  return answer(std::move(stopped));
}

}  // namespace

void register_timer_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("check_timer_start_permissions", Kind::async,
                 [&state](const Args& args) { return check(state, args); });
  dispatcher.add("start_task_capture", Kind::async,
                 [&state](const Args& args) { return start(state, args); });
  dispatcher.add("stop_task_capture", Kind::in_turn,
                 [&state](const Args& args) { return stop(state, args); });
}

}  // namespace commands
