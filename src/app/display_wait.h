#pragma once
// A start at login may come before the desktop's display server answers (sessions that start their
// autostart programs early, custom compositor set-ups). Such a start waits for it rather than
// failing; a plain start does not wait.
#include <chrono>

namespace app {

inline constexpr std::chrono::minutes kDisplayPatience{3};

// Whether a display server takes connections: the Wayland compositor's socket, or the local X
// server's. A display given in another form (an X server over TCP, say) counts as answering.
bool display_answers();

// Waits, with a growing pause, until display_answers() or `patience` has passed; logs once that it
// waits.
void wait_for_display(std::chrono::milliseconds patience);

}  // namespace app
