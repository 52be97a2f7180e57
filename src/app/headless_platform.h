#pragma once
// The shell platform under --ipc-stdio: no display, so nothing to drag and no dialogs to show.
#include <functional>

#include "commands/shell_operations.h"

namespace app {

class HeadlessPlatform final : public commands::ShellPlatform {
 public:
  // `restart` ends the process in order, to start it again once all is closed.
  explicit HeadlessPlatform(std::function<util::Status()> restart) : restart_(std::move(restart)) {}

  util::Status start_window_drag() override { return {}; }
  void window_control(commands::WindowControl) override {}
  commands::WindowState window_state() override { return {}; }
  void page_ready(bool) override {}
  void pick_folder(const std::string&, commands::Reply reply) override;
  void message_dialog(const std::string&, const std::string&, const std::string&,
                      const std::vector<std::string>&, commands::Reply reply) override;
  util::Status open_url(const std::string& url) override;
  util::Status restart() override { return restart_(); }

 private:
  std::function<util::Status()> restart_;
};

}  // namespace app
