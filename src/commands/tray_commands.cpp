#include "commands/tray_commands.h"

#include "analytics/queue.h"
#include "analytics/sender.h"
#include "commands/record_args.h"
#include "sync/sync_status.h"
#include "trackers/capture_now.h"
#include "tray/tray_menu.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

// Mirrors the interface's tasks and timer into the tray, only for the identity they were sent for.
Answer set_tray_tasks(const AppState& state, const Args& args) {
  auto tasks = args.required<std::vector<tray::TrayTask>>("tasks");
  if (!tasks) return std::move(tasks).take_error();
  auto timer = args.optional<tray::TrayTimer>("timer");
  if (!timer) return std::move(timer).take_error();
  auto user_id = args.optional<std::string>("userId");
  if (!user_id) return std::move(user_id).take_error();
  auto business_id = args.optional<std::string>("businessId");
  if (!business_id) return std::move(business_id).take_error();

  auto snapshot = state.auth->capture_identity();
  const auto* identity = snapshot.identity && !snapshot.personal ? &*snapshot.identity : nullptr;
  if (*user_id && *business_id) {
    if (!identity || **user_id != identity->user_id || **business_id != identity->business_id)
      return ordered_json();
  } else if (identity || !tasks->empty() || *timer) {
    return ordered_json();
  }
  (void)state.auth->when_current(snapshot.epoch, [&] {
    std::optional<tray::TrayTimer> running_timer;
    if (auto& handed = *timer) {
      auto running = state.control->current_activity_timer(snapshot.epoch);
      if (running && running->task_id == handed->task_id) running_timer = std::move(handed);
    }
    state.tray->set_tasks(std::move(*tasks), std::move(running_timer), snapshot.epoch);
  });
  return ordered_json();
}

Answer sync_status(const AppState& state) {
  auto epoch = state.sync_status->epoch.load();
  // Figures of another identity (or of no session) are not shown.
  if (!state.auth->session_at(epoch)) return util::record::to_json(syncing::SyncStatusView{});
  return util::record::to_json(state.sync_status->view());
}

Answer track_event(const AppState& state, const Args& args) {
  auto name = args.required<std::string>("name");
  if (!name) return std::move(name).take_error();
  auto locale = state.settings->settings.lock()->locale;
  if (!state.app_data_dir.empty()) {
    state.analytics->track_event(*name, locale, state.analytics_session_id,
                                 analytics::queue_dir_in(state.app_data_dir));
  }
  return ordered_json();
}

bool is_paused(const AppState& state) {
  auto snapshot = state.auth->capture_identity();
  // In a task-timer workspace the timer alone decides.
  if (snapshot.non_family_workspace) return !state.control->current_activity_timer(snapshot.epoch);
  return state.control->paused.load();
}

}  // namespace

void register_tray_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("show_main_window", Kind::sync, [&state](const Args&) -> Answer {
    state.tray->show_main();
    return ordered_json();
  });
  dispatcher.add("tracking_state", Kind::sync,
                 [&state](const Args&) -> Answer { return ordered_json(state.tray->tracking_state()); });
  dispatcher.add("set_in_setup", Kind::in_turn, [&state](const Args& args) -> Answer {
    auto in_setup = args.required<bool>("inSetup");
    if (!in_setup) return std::move(in_setup).take_error();
    state.tray->set_in_setup(*in_setup);
    return ordered_json();
  });
  dispatcher.add("set_paused", Kind::in_turn, [&state](const Args& args) -> Answer {
    auto paused = args.required<bool>("paused");
    if (!paused) return std::move(paused).take_error();
    if (auto done = state.tray->set_paused(*paused); !done) return std::move(done).take_error();
    return ordered_json();
  });
  dispatcher.add("set_tray_tasks", Kind::in_turn,
                 [&state](const Args& args) -> Answer { return set_tray_tasks(state, args); });
  dispatcher.add("sync_status", Kind::sync, [&state](const Args&) -> Answer { return sync_status(state); });
  dispatcher.add("track_event", Kind::sync,
                 [&state](const Args& args) -> Answer { return track_event(state, args); });
  // Off the window's thread: a desktop's portal may take seconds over a shot.
  dispatcher.add("capture_now", Kind::long_wait, [&state](const Args&) -> Answer {
    auto saved = trackers::capture_now(*state.auth, *state.captures, *state.control, *state.probes);
    if (!saved) return std::move(saved).take_error();
    return ordered_json(*saved);
  });
  dispatcher.add("is_paused", Kind::sync,
                 [&state](const Args&) -> Answer { return ordered_json(is_paused(state)); });
}

}  // namespace commands
