#include <string_view>

#include "app/gtk_mode.h"
#include "app/restart.h"
#include "app/stdio_mode.h"
#include "obs/init.h"
#include "shell/activation_token.h"

int main(int argc, char** argv) {
  // Before any thread starts, as unsetting a variable is unsafe while another thread reads one.
  const auto launch_tokens = shell::take_launch_tokens();
  app::remember_command_line(argc, argv);
  // Error reporting starts first and only against the hosted backend; its handle lives until exit.
  auto reporting = obs::init();
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--ipc-stdio") return app::run_stdio();
  }
  return app::run_gtk(argc, argv, launch_tokens);
}
