#pragma once
// The shell operations backed by GTK: window drag, native dialogs answered from their response
// signal (no nested main loop), and the default application for links through GIO.
#include <functional>

#include "commands/shell_operations.h"

namespace shell {

class MainWindow;

class GtkPlatform final : public commands::ShellPlatform {
 public:
  // `window` must outlive the platform; `restart` ends the process in order, to start it again.
  GtkPlatform(MainWindow& window, std::function<util::Status()> restart)
      : window_(window), restart_(std::move(restart)) {}

  util::Status start_window_drag() override;
  void window_control(commands::WindowControl control) override;
  commands::WindowState window_state() override;
  void page_ready(bool painted) override;
  void pick_folder(const std::string& title, commands::Reply reply) override;
  void message_dialog(const std::string& title, const std::string& message, const std::string& kind,
                      const std::vector<std::string>& buttons, commands::Reply reply) override;
  util::Status open_url(const std::string& url) override;
  util::Status restart() override { return restart_(); }

 private:
  MainWindow& window_;
  std::function<util::Status()> restart_;
};

}  // namespace shell
