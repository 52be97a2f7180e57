#include "trackers/browser/browser_loop.h"

#include "obs/log.h"
#include "trackers/browser/visit_recorder.h"

namespace trackers::browser {

BrowserLoop::BrowserLoop(std::shared_ptr<auth::AuthState> auth,
                         std::shared_ptr<storage::CaptureStore> captures,
                         std::shared_ptr<TrackerControl> control, std::shared_ptr<platform::Probes> probes)
    : auth_(std::move(auth)),
      captures_(std::move(captures)),
      control_(std::move(control)),
      probes_(std::move(probes)) {}

void BrowserLoop::tick() {
  TrackerControl& control = *control_;
  if (!control.native_browser_tracking.load() && !control.browser.lock()->open) return;
  auto current = captures_->try_recording();
  if (!current || !*current) return;
  const storage::Capture& capture = **current;

  const auto scope = capture_scope(control, capture, control.clock().now_unix(), *probes_);
  std::optional<platform::NativeBrowserTab> tab;
  if (scope) tab = probes_->sample_native_browser();
  const auto now = control.clock().now_unix();

  auto recorded = auth_->when_current(capture.epoch, [&] {
    std::lock_guard update(control.update_lock);
    // A settings write, pause or timer change since the sample discards it.
    auto still = capture_scope(control, capture, now, *probes_);
    const bool same = scope && still && *still == *scope;
    const auto activity = control.activity_scope(capture);
    auto recorder = control.browser.lock();
    return observe(*recorder, control, capture, same ? scope : std::nullopt, activity, tab, now);
  });
  if (recorded && !recorded->ok()) {
    obs::log(obs::Level::warning, "browser", "failed to write browser visit: " + recorded->error().text());
  }
}

PacedThread start(BrowserLoop loop, util::Clock& clock) {
  return PacedThread(clock, kBrowserTick, [loop = std::move(loop)]() mutable {
    loop.tick();
    return std::chrono::milliseconds(kBrowserTick);
  });
}

}  // namespace trackers::browser
