#pragma once
// The "test:" routes of --ipc-stdio: the window and tray models, the embedded assets as the web
// view's scheme serves them, the names of the commands, the probe answers X11 never gives, and the
// front window asked on the main loop.
// Only this mode has them.
#include "app/application.h"
#include "app/ipc_stdio.h"
#include "app/probe_overrides.h"

namespace app {

// `application` and `probes` must outlive `ipc`.
void add_test_controls(IpcStdio& ipc, Application& application, ProbeOverrides& probes);

}  // namespace app
