#pragma once
// The desktop's probes for this session: the backend that choose_backend picks (logged with the
// reason). Defined beside the backends, so only the executable and the desktop tests link it; the
// core library and unit tests use FakeProbes.
#include <memory>

#include "platform/probes.h"

namespace platform {

std::unique_ptr<Probes> make_probes();

}  // namespace platform
