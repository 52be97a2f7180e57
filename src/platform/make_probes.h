#pragma once
// The desktop's probes for this build (X11). Defined with the X11 code, so only the
// executable and the X11 tests link it; the core library and unit tests use FakeProbes.
#include <memory>

#include "platform/probes.h"

namespace platform {

std::unique_ptr<Probes> make_probes();

}  // namespace platform
