// The KDE Plasma backend on a real headless KWin (scripts/with-kwin): our KWin script names the
// active window, idle time comes from the compositor, screenshots from KWin's ScreenShot2.
#include <linux/input-event-codes.h>

#include "desktop_cases.h"
#include "fake-input-client-protocol.h"
#include "platform/kde/kde_probes.h"
#include "platform/wayland/wayland_session.h"

namespace {

// Key presses through KWin's fake-input protocol (open to tests by KWIN_WAYLAND_NO_PERMISSION_CHECKS).
void type_keys() {
  auto session = platform::wayland::WaylandSession::connect();
  ASSERT_TRUE(session);
  auto* input = static_cast<org_kde_kwin_fake_input*>(session->bind(org_kde_kwin_fake_input_interface, 4));
  ASSERT_TRUE(input && org_kde_kwin_fake_input_get_version(input) >= 4);
  org_kde_kwin_fake_input_authenticate(input, "orvalune tests", "typing in the test window");
  // The first key of a new device can be lost: a throw-away one first.
  for (std::uint32_t key : {KEY_LEFTSHIFT, KEY_A, KEY_B}) {
    org_kde_kwin_fake_input_keyboard_key(input, key, 1);
    org_kde_kwin_fake_input_keyboard_key(input, key, 0);
  }
  session->roundtrip();
  org_kde_kwin_fake_input_destroy(input);
  session->roundtrip();
}

support::DesktopUnderTest kwin() {
  return {.make_probes = [] { return std::make_shared<platform::KdeProbes>(); },
          .type_keys = type_keys,
          // KWin gives X11 classes in lower case; GTK's class is the program name capitalised.
          .xwayland_app = [](const std::string& name) { return name; },
          .gives_pids = true};
}

TEST(KdeDesktop, FrontWindowNamesApplicationTitleAndPid) {
  support::front_window_case(kwin());
}

TEST(KdeDesktop, RecordsActiveSecondsWithoutTheIdlePartAndCutsRowsAtASwitch) {
  support::recording_case(kwin());
}

TEST(KdeDesktop, TakesTheFrontWindowAndSkipsAPrivacyApp) {
  support::screenshot_case(kwin());
}

}  // namespace
