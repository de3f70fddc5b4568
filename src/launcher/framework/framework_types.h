#pragma once

// Describes the framework's components to the type registry, for templates and clones:
// "Builtin.Common.Framework.EventDriver" and "Builtin.Common.Framework.SingletonDriver". The
// composition root calls it with its other registrations. Main thread only.

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Common::Framework {

void RegisterFrameworkTypes(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common::Framework
