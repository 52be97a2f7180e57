#include <string_view>

#include "app/restart.h"
#include "app/stdio_mode.h"
#include "obs/log.h"

int main(int argc, char** argv) {
  app::remember_command_line(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--ipc-stdio") return app::run_stdio();
  }
  obs::log(obs::Level::info, "startup", "the desktop window is not built yet; run with --ipc-stdio");
  return 0;
}
