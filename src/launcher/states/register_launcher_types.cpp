/*
 * Registers the launcher's entry component under the type name that the component itself carries.
 */
#include "launcher/states/register_launcher_types.h"

#include "launcher/states/builtin_entry.h"
#include "platform/engine/type_registry.h"

namespace Builtin::Runtime {

void RegisterLauncherTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<BuiltinEntry>(BuiltinEntry::kTypeName);
}

}  // namespace Builtin::Runtime
