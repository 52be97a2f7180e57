#include "platform/gnome/gnome_probes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "obs/log.h"
#include "platform/desktop_defaults.h"
#include "platform/gnome/extension_files.h"
#include "platform/gnome/extension_link.h"
#include "platform/gnome/focus_tracker.h"
#include "platform/gnome/idle_monitor.h"
#include "platform/gnome/portal_screenshot.h"
#include "platform/gnome/shell_extensions.h"
#include "platform/gnome/window_picture.h"
#include "platform/wayland/glib_loop.h"

namespace platform {
namespace gnome {
namespace {

using namespace std::chrono_literals;

constexpr int kFirstSupportedShell = 43;
constexpr auto kShotWait = 20s;      // a recorder's shot
constexpr auto kRequestWait = 120s;  // the person answers the portal's question
constexpr auto kPermissionCacheFor = 5s;

// Our program's file: the extension answers only the process that runs it.
std::filesystem::path running_program() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    obs::log(
        obs::Level::warning, "tracker",
        "read /proc/self/exe: " + error.message() + ": our GNOME Shell extension will answer no program");
  }
  return program;
}
}  // namespace

// Everything on the session bus, with the loop its signals arrive on.
class GnomeSession {
 public:
  GnomeSession() : bus_(connect()), shots_(loop_, bus_) {
    if (!bus_) return;
    install_extension_files();
    loop_.run([this] {
      link_.start(bus_);
      focus_.on_extension([this](const std::string& owner) { link_.extension_changed(owner); });
      focus_.start(bus_);
      idle_.start(bus_);
    });
  }

  ~GnomeSession() {
    if (!bus_) return;
    loop_.run([this] {
      focus_.stop();
      idle_.stop();
      link_.stop();
    });
    g_object_unref(bus_);
  }

  GDBusConnection* bus() const { return bus_; }
  FocusTracker& focus() { return focus_; }
  ExtensionLink& link() { return link_; }
  IdleMonitor& idle() { return idle_; }
  bool files_installed() const { return files_installed_; }

  // Writes our extension for the running shell's version, once the shell answers.
  void install_extension_files() {
    std::lock_guard lock(install_mutex_);
    if (files_installed_) return;
    const auto version = shell_version(bus_);
    const int major = version ? shell_major_version(*version) : 0;
    if (major < kFirstSupportedShell) {
      obs::log(obs::Level::warning, "tracker",
               version ? "GNOME Shell " + *version + " is older than 43: our extension is not installed"
                       : "GNOME Shell did not answer: our extension is installed when it does");
      return;
    }
    if (auto installed = install_extension(user_extension_dir(), major, program_); !installed) {
      obs::log(obs::Level::warning, "tracker", "install our GNOME Shell extension: " + installed.error());
      return;
    }
    files_installed_ = true;
  }

  // No lock is held over the portal's answer, which may wait for the person: the permission's
  // cache and the recorders stay free meanwhile.
  util::Result<RgbaImage> shot(std::chrono::milliseconds wait) {
    auto image = shots_.take(wait);
    if (image) return image;
    // The portal answers a kept "Deny" like a failure: say what it is.
    forget_permission();
    auto error = stored_answer() == StoredAnswer::no
                     ? std::string("refused: the person answered Deny to GNOME's question, which GNOME keeps")
                     : image.error();
    obs::log(obs::Level::warning, "screenshot", "portal screenshot: " + error);
    return util::err(error);
  }

  // Looked up at most every few seconds; the lookup itself runs outside the lock, and an answer
  // looked up before the last forget_permission is not kept.
  StoredAnswer stored_answer() {
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(answer_mutex_);
      if (allowed_checked_ && std::chrono::steady_clock::now() - *allowed_checked_ <= kPermissionCacheFor)
        return answer_;
      generation = forgotten_;
    }
    const auto answer = shots_.stored_answer();
    std::lock_guard lock(answer_mutex_);
    if (generation == forgotten_) {
      answer_ = answer;
      allowed_checked_ = std::chrono::steady_clock::now();
    }
    return answer;
  }

  // The window windows() listed last under its id: what the recorder judged before it asks for
  // the window's picture.
  void list(const FocusedWindow& window) {
    std::lock_guard lock(listed_mutex_);
    listed_ = window;
  }
  std::optional<FocusedWindow> listed(std::uint64_t id) {
    std::lock_guard lock(listed_mutex_);
    if (!listed_ || listed_->id != id) return std::nullopt;
    return listed_;
  }

  void forget_permission() {
    std::lock_guard lock(answer_mutex_);
    allowed_checked_.reset();
    ++forgotten_;
  }

  // The portal's question, one at a time: a second request while the dialog is up adds none and
  // answers nothing.
  std::optional<util::Result<RgbaImage>> ask(std::chrono::milliseconds wait) {
    if (asking_.exchange(true)) return std::nullopt;
    auto asked = shot(wait);
    asking_ = false;
    return asked;
  }

 private:
  static GDBusConnection* connect() {
    GError* raw_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    if (!bus) {
      wayland::ErrorPtr error(raw_error);
      obs::log(obs::Level::warning, "tracker",
               std::string("no session bus: window, idle and screen probes report nothing (") +
                   (error ? error->message : "unknown") + ")");
      return nullptr;
    }
    // The probes report nothing once the bus is gone; that is no reason to end the process.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
  }

  const std::filesystem::path program_ = running_program();
  wayland::GlibLoop loop_;
  GDBusConnection* bus_;
  FocusTracker focus_;
  ExtensionLink link_;
  IdleMonitor idle_;
  std::mutex install_mutex_;
  std::atomic<bool> files_installed_ = false;
  PortalScreenshot shots_;
  std::mutex answer_mutex_;  // guards the three below
  std::optional<std::chrono::steady_clock::time_point> allowed_checked_;
  StoredAnswer answer_ = StoredAnswer::none;
  std::uint64_t forgotten_ = 0;
  std::atomic<bool> asking_ = false;
  std::mutex listed_mutex_;
  std::optional<FocusedWindow> listed_;
};

}  // namespace gnome

GnomeProbes::GnomeProbes() : session_(std::make_unique<gnome::GnomeSession>()) {}

GnomeProbes::~GnomeProbes() = default;

std::optional<double> GnomeProbes::idle_seconds() {
  return session_->idle().idle_seconds();
}

std::optional<FrontWindow> GnomeProbes::front_window() {
  auto focused = session_->focus().focused();
  if (!focused) return std::nullopt;
  return focused->front;
}

bool GnomeProbes::screen_capture_allowed() {
  return session_->bus() && session_->stored_answer() == gnome::StoredAnswer::yes;
}

// GNOME has no settings page for this permission: the portal's question is the only way in.
ScreenCaptureStatus GnomeProbes::screen_capture_status() {
  if (!session_->bus()) return {.can_request = false, .can_open_settings = false};
  switch (session_->stored_answer()) {
    case gnome::StoredAnswer::yes:
      return {.allowed = true, .can_open_settings = false};
    case gnome::StoredAnswer::no:
      return {.can_request = false,
              .can_open_settings = false,
              .reason = "refused",
              .command = gnome::kForgetRefusalCommand};
    case gnome::StoredAnswer::none:
      break;
  }
  return {.can_open_settings = false, .reason = "ask_once"};
}

bool GnomeProbes::request_screen_capture() {
  if (screen_capture_allowed()) return true;
  if (!session_->bus()) return false;
  if (session_->stored_answer() == gnome::StoredAnswer::no) {
    obs::log(obs::Level::info, "tracker", "screenshot permission: refused earlier; GNOME does not ask again");
    return false;
  }
  // The portal asks the person; the shot taken for the question is removed unread.
  auto asked = session_->ask(gnome::kRequestWait);
  if (!asked) return false;  // the dialog is up already: its own request answers
  if (!*asked) obs::log(obs::Level::info, "tracker", "screenshot permission: " + asked->error());
  session_->forget_permission();
  return screen_capture_allowed();
}

util::Result<std::vector<DisplayInfo>> GnomeProbes::displays() {
  if (!session_->bus()) return std::vector<DisplayInfo>{};
  // The portal takes the whole desktop at once: one display.
  return std::vector<DisplayInfo>{DisplayInfo{.name = "desktop", .primary = true}};
}

util::Result<RgbaImage> GnomeProbes::capture_display(const DisplayInfo&) {
  if (!session_->bus()) return util::err("no session bus");
  return session_->shot(gnome::kShotWait);
}

util::Result<std::vector<WindowInfo>> GnomeProbes::windows() {
  std::vector<WindowInfo> windows;
  // Only the front window is known; it is the one window shots take.
  auto focused = session_->focus().focused();
  if (focused && focused->id == 0) {
    refusals_.refused("screenshot",
                      "GNOME Shell runs an older version of our extension until the next login");
    return windows;
  }
  if (focused) {
    session_->list(*focused);
    windows.push_back(WindowInfo{.id = focused->id,
                                 .app_name = focused->front.app_name,
                                 .title = focused->front.title,
                                 .pid = focused->front.pid,
                                 .minimised = false,
                                 .z = 0,
                                 .x = focused->x,
                                 .y = focused->y,
                                 .width = static_cast<std::uint32_t>(std::max(0, focused->width)),
                                 .height = static_cast<std::uint32_t>(std::max(0, focused->height))});
  }
  return windows;
}

// The window's own picture from our extension, never a part of the desktop's picture: whatever lies
// over the window stays out. The extension paints only the window in front, once its program has
// drawn it at its size. Kept only when the window painted is the one listed, by the shell's id,
// application, process and title, so that what the privacy rule judged is what was shot. Each
// refusal's cause is logged once until a shot is kept.
util::Result<RgbaImage> GnomeProbes::capture_window(std::uint64_t window_id) {
  const auto judged = session_->listed(window_id);
  if (!judged || !session_->bus()) return util::err("window not found");
  auto picture = gnome::take_window_picture(session_->bus(), window_id, gnome::kShotWait);
  if (!picture) {
    refusals_.refused("screenshot", picture.error());
    return std::move(picture).take_error();
  }
  const auto& shot = picture->window.front;
  if (shot.app_name != judged->front.app_name || shot.pid != judged->front.pid ||
      shot.title != judged->front.title) {
    const std::string cause = "the window changed between the privacy check and the shot";
    refusals_.refused("screenshot", cause);
    return util::err(cause);
  }
  refusals_.kept();
  return std::move(picture->image);
}

// The window's own picture needs our extension in this shell, in a version that names windows.
WindowShotKind GnomeProbes::window_shot_kind() {
  if (!session_->bus() || !session_->focus().extension_active()) return WindowShotKind::none;
  const auto focused = session_->focus().focused();
  return focused && focused->id == 0 ? WindowShotKind::none : WindowShotKind::own_picture;
}

std::vector<CapabilityRow> GnomeProbes::session_rows() {
  if (!session_->bus()) return {};
  session_->install_extension_files();  // the shell may have come after us
  const auto& focus = session_->focus();
  const auto answer = focus.extension_active()       ? gnome::ExtensionAnswer::answers
                      : focus.extension_refuses_us() ? gnome::ExtensionAnswer::refuses
                                                     : gnome::ExtensionAnswer::silent;
  const auto ours = gnome::our_extension_state(session_->bus(), session_->files_installed(), answer);
  const auto names = session_->focus().names();
  // Another program on either name: the extension's reports do not reach us, or are not its own.
  const char* taken = names.ours_lost ? "name_taken" : names.extension_foreign ? "name_held" : nullptr;
  const auto tray = gnome::tray_extension_state(session_->bus(), nullptr);
  return {
      CapabilityRow{.key = "gnome_extension",
                    .label = "GNOME Shell extension",
                    .description = "Tells VemtoTracking which application and window are in front. "
                                   "Without it nothing is recorded on GNOME.",
                    .state = ours == gnome::ExtensionState::active && !taken ? CapabilityState::granted
                                                                             : CapabilityState::denied,
                    .can_request = !taken && (ours == gnome::ExtensionState::disabled ||
                                              ours == gnome::ExtensionState::extensions_off),
                    .can_open_settings = false,
                    .reason = taken ? taken : gnome::reason_word(ours)},
      CapabilityRow{
          .key = "tray_extension",
          .label = "Tray icon",
          .description = "GNOME shows the tray icon only with the AppIndicator extension.",
          .state = tray == gnome::ExtensionState::active ? CapabilityState::granted : CapabilityState::denied,
          .required = false,
          .can_request = tray == gnome::ExtensionState::disabled,
          .can_open_settings = false,
          .reason = gnome::reason_word(tray)},
  };
}

util::Status GnomeProbes::request_session_row(std::string_view key) {
  if (!session_->bus()) return util::err("no session bus");
  if (key == "gnome_extension") {
    session_->install_extension_files();
    if (!session_->files_installed()) return util::err("our GNOME Shell extension could not be installed");
    return gnome::enable_our_extension(session_->bus());
  }
  if (key == "tray_extension") {
    std::string uuid;
    if (gnome::tray_extension_state(session_->bus(), &uuid) != gnome::ExtensionState::disabled)
      return util::err("no installed tray extension to enable");
    return gnome::enable_shell_extension(session_->bus(), uuid);
  }
  return util::err("unknown permission: " + std::string(key));
}

util::Status GnomeProbes::open_settings_pane(SettingsPane pane) {
  return open_current_desktop_settings(pane);
}

StatusIcon* GnomeProbes::status_icon() {
  return session_->bus() ? &session_->link() : nullptr;
}

void GnomeProbes::activate_own_window() {
  if (session_->bus()) session_->link().activate_own_window();
}

BrowserAutomationState GnomeProbes::browser_automation_status(bool) {
  return detected_chrome_status();
}

}  // namespace platform
