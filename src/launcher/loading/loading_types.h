#pragma once

// Registers the loading screen's components with the engine's type registry, so that the first
// scene's templates can name them, and puts the download and unpack progress of the hot-fix
// states on the screen. Both are called once by the composition root. Main thread.

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Runtime {

void RegisterLoadingTypes(qm::engine::TypeRegistry& registry);

// Makes `LoadingProgress` (the hot-fix states' reporter) send `Events::UpdateProgress` with the
// key's text from `EasyLanguage`.
void InstallLoadingProgress();

}  // namespace Builtin::Runtime
