#pragma once
// Key presses through the compositor's own test input: KWin's fake-input protocol (open to tests
// by KWIN_WAYLAND_NO_PERMISSION_CHECKS), or wtype's virtual keyboard on wlroots compositors.
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <initializer_list>

#include "fake-input-client-protocol.h"
#include "platform/wayland/wayland_session.h"

namespace support {

// The first key of a new input device can be lost: each call starts with a throw-away key.
inline bool type_on_kwin(std::initializer_list<std::uint32_t> keys = {KEY_A, KEY_B}) {
  auto session = platform::wayland::WaylandSession::connect();
  if (!session) return false;
  auto* input = static_cast<org_kde_kwin_fake_input*>(session->bind(org_kde_kwin_fake_input_interface, 4));
  if (!input || org_kde_kwin_fake_input_get_version(input) < 4) return false;
  org_kde_kwin_fake_input_authenticate(input, "orvalune tests", "typing in the test window");
  org_kde_kwin_fake_input_keyboard_key(input, KEY_LEFTSHIFT, 1);
  org_kde_kwin_fake_input_keyboard_key(input, KEY_LEFTSHIFT, 0);
  for (std::uint32_t key : keys) {
    org_kde_kwin_fake_input_keyboard_key(input, key, 1);
    org_kde_kwin_fake_input_keyboard_key(input, key, 0);
  }
  session->roundtrip();
  org_kde_kwin_fake_input_destroy(input);
  return session->roundtrip();
}

inline bool type_with_wtype(const char* text = "ab") {
  return std::system((std::string("wtype -d 20 x") + text).c_str()) == 0;
}

}  // namespace support
