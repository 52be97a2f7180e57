#include "tray/tray_menu.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "auth/auth_state.h"
#include "obs/log.h"
#include "platform/probes.h"
#include "platform/window_model.h"
#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "trackers/tracker_control.h"
#include "tray/tray_labels.h"
#include "tray/tray_texts.h"
#include "util/event_sink.h"
#include "util/task_loop.h"
#include "util/worker_pool.h"

namespace tray {
namespace {

// An unsigned decimal with an optional leading "+", digits only, no overflow.
std::optional<std::uint64_t> parse_epoch(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `id` cut at ":" into at most four parts; the last keeps any further ":".
std::vector<std::string_view> split_item_id(std::string_view id) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    auto colon = id.find(':');
    if (colon == std::string_view::npos) break;
    parts.push_back(id.substr(0, colon));
    id.remove_prefix(colon + 1);
  }
  parts.push_back(id);
  return parts;
}

void flatten(const Menu& menu, int depth, std::vector<platform::StatusItem>& out) {
  for (const auto& item : menu) {
    out.push_back({item.id, item.label, item.enabled, depth});
    flatten(item.children, depth + 1, out);
  }
}

platform::StatusView status_view(const TrayView& view) {
  platform::StatusView status{std::string(to_text(view.icon)), view.tooltip, view.title, {}};
  flatten(view.menu, 0, status.items);
  return status;
}

// Why recording is held, in the tooltip's words; the room to free where it is known.
std::string_view held_tip(const storage::StorageProblem& problem) {
  switch (problem.cause) {
    case storage::HoldCause::no_room:
      return problem.room_needed ? "tip_held" : "tip_held_full";
    case storage::HoldCause::quota:
      return "tip_held_quota";
    case storage::HoldCause::disk_error:
      return "tip_held_disk_error";
    case storage::HoldCause::unavailable:
      break;
  }
  return "tip_held_unavailable";
}

}  // namespace

TrayMenu::TrayMenu(TrayDeps deps)
    : deps_(std::move(deps)), status_icon_(deps_.probes ? deps_.probes->status_icon() : nullptr) {
  shown_scope_ = scope();
  view_.icon = icon_for(decide(shown_scope_).state);
  shown_held_ = decide(shown_scope_).held;
  view_.menu = build_menu(shown_scope_, std::nullopt, locale(), deps_.version, shown_held_);
  if (status_icon_) {
    status_icon_->on_activated([this](const std::string& id) {
      if (deps_.loop) deps_.loop->post([this, id] { click(id); });
    });
  }
  refresh();
}

TrayMenu::~TrayMenu() {
  if (status_icon_) status_icon_->on_activated(nullptr);
}

void TrayMenu::attach(TrayBackend* backend) {
  std::lock_guard lock(mutex_);
  backend_ = backend;
  if (!backend_) return;
  backend_->set_icon(view_.icon);
  backend_->set_tooltip(view_.tooltip);
  backend_->set_title(view_.title);
  if (!backend_->set_menu(view_.menu)) dirty_ = true;
}

void TrayMenu::render() {
  auto now_scope = scope();
  const auto [state, tip_key, room_needed, held] = decide(now_scope);
  auto index = static_cast<std::uint8_t>(state);
  if (last_state_.exchange(index) != index) emit("tracking-state", std::string(to_text(state)));

  bool dirty = dirty_.exchange(false);
  std::optional<ScopedTasks> tasks;
  {
    std::lock_guard lock(scoped_mutex_);
    tasks = scoped_;
  }
  auto language = locale();
  auto tip = with_size(tr(language, tip_key), room_needed);
  std::optional<std::string> timer;
  std::optional<std::string> task_title;
  if (now_scope.timer) {
    timer = timer_text(elapsed_ms(deps_.clock->now_unix_ms(), now_scope.timer->started_at_ms));
    task_title = timer_title(now_scope, tasks);
  }

  std::lock_guard lock(mutex_);
  show_texts(icon_for(state), tooltip_text(tip, timer, task_title), timer.value_or(""));
  if (dirty || now_scope != shown_scope_ || held != shown_held_) {
    auto fresh = build_menu(now_scope, tasks, language, deps_.version, held);
    if (!backend_ || backend_->set_menu(fresh)) {
      shown_scope_ = now_scope;
      shown_held_ = held;
      view_.menu = std::move(fresh);
    } else {
      dirty_ = true;  // the old menu stays; the next render tries again
    }
  }
  set_pause_switch(state);
  if (status_icon_) status_icon_->show(status_view(view_));
}

void TrayMenu::refresh() {
  if (deps_.loop) deps_.loop->post([this] { render(); });
}

void TrayMenu::relabel() {
  dirty_ = true;
  refresh();
}

TrayView TrayMenu::view() const {
  std::lock_guard lock(mutex_);
  return view_;
}

std::string_view TrayMenu::tracking_state() const {
  return to_text(decide(scope()).state);
}

util::Status TrayMenu::set_paused(bool paused) {
  if (!deps_.auth) return util::err(kCaptureSessionUnavailable);
  auto identity = deps_.auth->capture_identity();
  if (identity.non_family_workspace) return util::err(kFollowsTaskTimer);
  auto applied = deps_.auth->when_current(identity.epoch, [&] {
    if (deps_.control) deps_.control->set_paused(paused, /*task_timer_mode=*/false);
  });
  if (!applied) return applied;
  refresh();
  return {};
}

void TrayMenu::set_in_setup(bool in_setup) {
  if (in_setup_.exchange(in_setup) != in_setup)
    obs::log(obs::Level::info, "tray",
             in_setup ? "the window is in setup: recording waits" : "setup is done: recording");
  if (deps_.auth) {
    auto identity = deps_.auth->capture_identity();
    // A moved identity leaves the pause as it is.
    (void)deps_.auth->when_current(identity.epoch, [&] {
      if (deps_.control) deps_.control->set_paused(in_setup, identity.non_family_workspace);
    });
  }
  refresh();
}

void TrayMenu::set_tasks(std::vector<TrayTask> tasks, std::optional<TrayTimer> timer, std::uint64_t epoch) {
  {
    std::lock_guard lock(scoped_mutex_);
    scoped_ = ScopedTasks{std::move(tasks), std::move(timer), epoch};
  }
  dirty_ = true;
}

void TrayMenu::click(std::string_view id) {
  if (id == "open") {
    show_main();
  } else if (id == "start" || id == "stop") {
    const bool pause = id == "stop";
    if (deps_.turn_lane) {
      (void)deps_.turn_lane->post([this, pause] { (void)set_paused(pause); });  // refused as the process ends
    } else {
      (void)set_paused(pause);
    }
  } else if (id == "quit") {
    // A stale enabled item must not end the process while a timer runs.
    if (!scope().timer && deps_.quit) deps_.quit();
  } else {
    emit_task_action(id);
  }
}

void TrayMenu::show_main() {
  if (deps_.window) deps_.window->show();
}

void TrayMenu::emit_task_action(std::string_view id) {
  auto parts = split_item_id(id);
  if (parts.size() < 4 || parts[0] != "timer") return;
  auto epoch = parse_epoch(parts[2]);
  if (!epoch) return;
  auto now_scope = scope();
  if (!now_scope.task_mode || now_scope.epoch != *epoch) return;
  const auto action = parts[1];
  const auto task_id = parts[3];
  if (action == "stop") {
    if (!now_scope.timer || now_scope.timer->task_id != task_id) return;
  } else if (action == "start") {
    if (now_scope.timer) return;
  } else {
    return;
  }
  if (deps_.events) {
    deps_.events->emit("tray-task", nlohmann::ordered_json{{"action", action}, {"task_id", task_id}});
  }
}

TrayMenu::Decision TrayMenu::decide(const TrayScope& scope) const {
  const auto state = decide_state(scope, deps_.control.get(), deps_.probes.get());
  const bool recording = state == TrackingState::tracking || state == TrackingState::idle;
  if (auto problem = deps_.captures && recording ? deps_.captures->problem() : std::nullopt) {
    const auto held = deps_.captures->keeps_held_rows() ? HeldAtQuit::kept : HeldAtQuit::lost;
    return {TrackingState::stopped, held_tip(*problem), problem->room_needed.value_or(0), held};
  }
  return {state, tooltip_key(state, scope.task_mode)};
}

std::string TrayMenu::locale() const {
  if (!deps_.settings) return "en";
  return deps_.settings->settings.lock()->locale;
}

void TrayMenu::emit(std::string_view name, const std::string& payload) const {
  if (deps_.events) deps_.events->emit(name, nlohmann::ordered_json(payload));
}

void TrayMenu::show_texts(TrayIcon icon, std::string tooltip, std::string title) {
  if (icon != view_.icon) {
    view_.icon = icon;
    if (backend_) backend_->set_icon(icon);
  }
  if (tooltip != view_.tooltip) {
    view_.tooltip = std::move(tooltip);
    if (backend_) backend_->set_tooltip(view_.tooltip);
  }
  if (title != view_.title) {
    view_.title = std::move(title);
    if (backend_) backend_->set_title(view_.title);
  }
}

void TrayMenu::set_pause_switch(TrackingState state) {
  if (!find_item(view_.menu, "start")) return;  // task items instead of the switch
  bool paused = state == TrackingState::paused;
  set_item_enabled("start", paused && !in_setup_.load());
  set_item_enabled("stop", !paused);
}

void TrayMenu::set_item_enabled(std::string_view id, bool enabled) {
  auto* entry = find_item(view_.menu, id);
  if (!entry || entry->enabled == enabled) return;
  entry->enabled = enabled;
  if (backend_) backend_->set_enabled(id, enabled);
}

}  // namespace tray
