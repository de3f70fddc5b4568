#pragma once

// The one composition root: what an embedder calls to turn a fresh `Runtime` into the app. The
// embedder first supplies its ports (Java bridge, web view, text shaper, device); `Install` then
// installs the settings and the HTTP environment they describe, the resources and the UI, every
// subsystem's component and agent types, the start-up hooks, and the first scene; `Start` boots
// the engine on it. After that the embedder calls `Engine::Frame()` once a frame.
//
// The first scene ("Builtin") holds the shared canvases, the service container, the loading
// screen and, last, the launcher's entry, which runs the start-up road to the game module.
//
// Main thread.

#include <filesystem>

#include "platform/settings/settings.h"

namespace qm {
class Runtime;
}

namespace qm::app {

inline constexpr const char* kFirstScene = "Builtin";

// The templates of the first scene, instantiated in this order.
inline constexpr const char* kFirstSceneTemplates[] = {
    "Builtin/Prefabs/SingletonCanvas",
    "Builtin/Prefabs/SingletonContainer",
    "Builtin/Prefabs/Loading",
    "Builtin/Prefabs/BuiltinEntry",
};

struct AppSetup {
  Settings settings;
  // Templates, sprites and text tables, "buildInfo" included (the build writes it).
  std::filesystem::path resources;
};

// Throws what the settings or the HTTP environment refuse (`json::ShapeError`, `ArgumentError`).
void Install(Runtime& runtime, AppSetup setup);
// Runs the start-up hooks and builds the first scene.
void Start(Runtime& runtime);

}  // namespace qm::app
