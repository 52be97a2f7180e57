#pragma once
// The desktop shell's own operations that the page may call ("plugin:<plugin>|<operation>").
// Only the operations the interface uses are granted; every other "plugin:" name is refused.
// The toolkit work is behind ShellPlatform, so the same rules hold under --ipc-stdio.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "commands/updater_operations.h"

namespace commands {

// The window buttons the page's title bar draws in place of the system's.
enum class WindowControl { minimize, toggle_maximize, close };

// What the page's title bar follows: the desktop's layout of the window buttons (GTK's
// "gtk-decoration-layout", which GNOME and KDE set: "close,minimize:maximize" puts close and minimise
// at the left, maximise at the right) and whether the window is maximised. Sent again as the event
// "window-state" at each change.
struct WindowState {
  std::string button_layout = "menu:minimize,maximize,close";  // GTK's own default
  bool maximized = false;
};
nlohmann::ordered_json to_json(const WindowState& state);

// What a display-backed shell does for the page. Answers may come later, from the main loop,
// but each reply is called exactly once.
class ShellPlatform {
 public:
  virtual ~ShellPlatform() = default;
  virtual util::Status start_window_drag() = 0;
  // Close does what the system's close button does: hides the window.
  virtual void window_control(WindowControl control) = 0;
  virtual WindowState window_state() = 0;
  // The page has rendered its first screen: a window waiting for it may show now. Told again,
  // `painted`, once a page on show has painted that screen.
  virtual void page_ready(bool painted) = 0;
  // One folder; the reply carries its path or null when the user cancelled.
  virtual void pick_folder(const std::string& title, Reply reply) = 0;
  // The reply carries the label of the button pressed (or null when dismissed).
  virtual void message_dialog(const std::string& title, const std::string& message, const std::string& kind,
                              const std::vector<std::string>& buttons, Reply reply) = 0;
  virtual util::Status open_url(const std::string& url) = 0;
  virtual util::Status restart() = 0;
};

// The link opener's scope: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_url_allowed(std::string_view url);

class ShellOperations {
 public:
  // `platform` and `updater` must outlive this object; without an updater its calls fail.
  explicit ShellOperations(ShellPlatform& platform, UpdaterOperations* updater = nullptr)
      : platform_(platform), updater_(updater) {}

  static bool is_shell_operation(std::string_view name) { return name.starts_with("plugin:"); }
  // The operations granted to the page; every other "plugin:" name is refused.
  static std::span<const std::string_view> granted();

  // Runs a "plugin:" call from the window with `window_label`; replies exactly once.
  void call(const std::string& name, const nlohmann::ordered_json& args, std::string_view window_label,
            Reply reply);

 private:
  Answer run_now(const std::string& name, const nlohmann::ordered_json& args);

  ShellPlatform& platform_;
  UpdaterOperations* updater_;
  long next_listener_id_ = 1;
};

}  // namespace commands
