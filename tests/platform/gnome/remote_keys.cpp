// Types through Mutter's remote desktop until ended: Escape once (out of the overview), then an "a"
// every half second. For the GNOME benchmark, whose shell script cannot hold a remote session.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/gnome/remote_keyboard.h"

int main() {
  support::RemoteKeyboard keyboard;
  keyboard.key(1);
  if (!keyboard.error().empty()) {
    std::fprintf(stderr, "gnome_remote_keys: %s\n", keyboard.error().c_str());
    return 1;
  }
  for (;;) {
    keyboard.key(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}
