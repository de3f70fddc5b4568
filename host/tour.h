#pragma once

// The tour: a simulated player watches the loading screen until the sample game's menu replaces
// it, then goes through each feature of the game in turn. One line per step on standard output;
// returns 1 when a step failed, 0 otherwise (also when a stop signal ended it early). Main thread.

namespace qm::engine {
class Engine;
}

namespace qm::host {

class CairoPainter;
class SandboxPhone;
class StopSignals;
struct HostOptions;

int RunTour(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
            SandboxPhone& phone, StopSignals& stop);

}  // namespace qm::host
