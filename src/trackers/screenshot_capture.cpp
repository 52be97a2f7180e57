#include "trackers/screenshot_capture.h"

#include <fmt/format.h>

#include "obs/log.h"
#include "platform/active_window.h"
#include "trackers/privacy_rule.h"
#include "trackers/screenshot_window.h"
#include "util/utf8.h"

namespace trackers {
namespace {

// A shot while the desktop entries are still being read (at start) waits for them a little
// rather than being left out by the privacy rule.
constexpr std::chrono::seconds kWaitForNames{3};

// The window picked, for the privacy rule once more: it may be another window of the front
// program than the one judged, under an application name of its own.
platform::FrontWindow shot_window(const platform::WindowInfo& window) {
  return {.app_name = window.app_name, .title = window.title, .pid = window.pid.value_or(0)};
}

class ShotSession {
 public:
  ShotSession(const storage::Capture& capture, auth::AuthState& auth, TrackerControl& control,
              platform::Probes& probes, const ScreenshotScope& scope, const ShotTools& tools)
      : capture_(capture), auth_(auth), control_(control), probes_(probes), scope_(scope), tools_(tools) {}

  bool still_current() const {
    return auth_.epoch() == capture_.epoch && control_.screenshot_scope(capture_) == scope_;
  }

  std::size_t run() {
    if (!still_current() || !probes_.screen_capture_allowed()) return 0;
    captured_at_ = control_.clock().now_unix();
    return control_.all_monitors.load() ? every_monitor() : front_window();
  }

 private:
  std::size_t every_monitor() {
    auto displays = probes_.displays();
    if (!displays) {
      obs::log(obs::Level::warning, "screenshot", "enumerate monitors failed: " + displays.error());
      tools_.report("screenshot.capture", {{"error", displays.error()}}, "could not enumerate monitors");
      return 0;
    }
    std::size_t saved = 0;
    for (std::size_t i = 0; i < displays->size(); ++i) {
      if (!still_current()) break;
      auto image = probes_.capture_display((*displays)[i]);
      if (!image) {
        obs::log(obs::Level::warning, "screenshot", "capture failed: " + image.error());
        tools_.report("screenshot.capture", {{"error", image.error()}, {"monitor_index", std::to_string(i)}},
                      "monitor capture failed");
        continue;
      }
      if (encode_and_save(*image, fmt::format("display{}", i), static_cast<std::int64_t>(i))) ++saved;
    }
    return saved;
  }

  std::size_t front_window() {
    // A desktop that gives no window shot of its own kind takes none: a monitor's picture would
    // hold what lies over the window.
    if (!probes_.window_capture_available()) return 0;
    auto front = platform::active_window(probes_, kWaitForNames);
    if (!front || is_privacy_window(*front, control_.skip_apps())) return 0;
    auto windows = probes_.windows();
    if (!windows) return 0;
    auto chosen = pick_shot_window(*front, *windows);
    if (!chosen || !still_current() || is_privacy_window(shot_window(*chosen), control_.skip_apps()))
      return 0;
    auto image = probes_.capture_window(chosen->id);
    if (!image) return 0;
    return encode_and_save(*image, "window", std::nullopt) ? 1 : 0;
  }

  bool encode_and_save(const platform::RgbaImage& image, const std::string& label,
                       std::optional<std::int64_t> display_id) {
    auto shot = tools_.encode(image);
    if (!shot) return false;
    auto saved = auth_.when_current(capture_.epoch, [&] { return save(*shot, label, display_id); });
    return saved && *saved;
  }

  // Under the session lock.
  bool save(const EncodedShot& shot, const std::string& label, std::optional<std::int64_t> display_id) {
    std::lock_guard update(control_.update_lock);
    if (control_.screenshot_scope(capture_) != scope_) return false;
    std::error_code made;
    std::filesystem::create_directories(capture_.screenshots_dir, made);
    if (made) {
      obs::log(obs::Level::warning, "screenshot", "create dir failed: " + made.message());
      tools_.report("screenshot.write", {{"error", made.message()}, {"kind", error_kind_name(made.value())}},
                    "screenshot directory is unusable");
      return false;
    }
    const auto path = capture_.screenshots_dir / shot_file_name(captured_at_, label);
    if (!write_shot(path, shot.bytes, tools_.write, tools_.report)) return false;
    auto row = capture_.db->insert_screenshot({.ts = captured_at_,
                                               .file_path = util::utf8_lossy(path.string()),
                                               .display_id = display_id,
                                               .width = shot.width,
                                               .height = shot.height});
    if (!row) {
      // Screenshots are files: while the disk refuses writes they are skipped, not held like the
      // recorders' rows.
      const bool refused = storage::write_failure(row.error()).has_value();
      obs::log(obs::Level::warning, "screenshot",
               (refused ? "screenshot skipped, the disk refuses writes: " : "db insert failed: ") +
                   row.error().text());
      if (!refused)
        tools_.report("screenshot.db", {{"error", row.error().text()}}, "screenshot saved but not recorded");
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return false;
    }
    return true;
  }

  const storage::Capture& capture_;
  auth::AuthState& auth_;
  TrackerControl& control_;
  platform::Probes& probes_;
  const ScreenshotScope scope_;
  const ShotTools& tools_;
  std::int64_t captured_at_ = 0;
};

}  // namespace

ShotReporter ShotTools::default_shot_reporter() {
  return [](std::string_view source, const obs::Extras& extras, std::string_view message) {
    obs::capture_message(source, extras, message, obs::Level::error);
  };
}

std::size_t capture_screenshot_scope(const storage::Capture& capture, auth::AuthState& auth,
                                     TrackerControl& control, platform::Probes& probes,
                                     const ScreenshotScope& scope, const ShotTools& tools) {
  return ShotSession(capture, auth, control, probes, scope, tools).run();
}

}  // namespace trackers
