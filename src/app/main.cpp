#include <cstdio>

#include "build_config.h"
#include "obs/log.h"

int main() {
  obs::log(obs::Level::info, "startup",
           std::string("orvalune ") + build_config::kAppVersion + ": the desktop shell is not built yet; exiting");
  return 0;
}
