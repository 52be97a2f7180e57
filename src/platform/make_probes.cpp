#include "platform/make_probes.h"

#include "obs/log.h"
#include "platform/backend_choice.h"
#include "platform/gnome/gnome_probes.h"
#include "platform/kde/kde_probes.h"
#include "platform/unsupported_probes.h"
#include "platform/wayland/registry.h"
#include "platform/wlroots/wlroots_probes.h"
#include "platform/x11/x11_probes.h"

namespace platform {

std::unique_ptr<Probes> make_probes() {
  const BackendChoice choice =
      choose_backend(SessionEnvironment::from_process(), wayland::compositor_globals);
  obs::log(obs::Level::info, "tracker",
           "desktop backend: " + std::string(to_string(choice.backend)) + " (" + choice.why + ")");
  // One line per backend: each folder of src/platform/ builds its own probes.
  switch (choice.backend) {
    case Backend::x11:
      return std::make_unique<X11Probes>();
    case Backend::gnome:
      return std::make_unique<GnomeProbes>();
    case Backend::kde:
      return std::make_unique<KdeProbes>();
    case Backend::wlroots:
      return std::make_unique<WlrootsProbes>();
    case Backend::unsupported:
      break;
  }
  obs::log(obs::Level::warning, "tracker",
           "this Wayland desktop (" + choice.desktop + ") is not supported yet: nothing is recorded");
  return std::make_unique<UnsupportedDesktopProbes>(choice.desktop);
}

}  // namespace platform
