#pragma once

// Runs the host: makes the runtime, supplies the host's ports (text shaper, clipboard, screen),
// builds the first screen, and drives the engine one frame at a time, in a window when there
// is a display, headless, or as the tour. Returns the process's exit status. Main thread.

#include "host/host_options.h"

namespace qm::host {

int RunHost(const HostOptions& options);

}  // namespace qm::host
