#pragma once

// Makes the launcher's start-up components known to scenes and templates: `BuiltinEntry`, by its
// full name "Builtin.Runtime.BuiltinEntry" and its short name "BuiltinEntry". The composition
// root calls it once, before the first scene. Main thread.

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Runtime {

void RegisterLauncherTypes(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Runtime
