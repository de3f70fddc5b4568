/*
 * Gives the two driver components their registry names as string literals, so renaming a class or
 * namespace leaves the registered name unchanged.
 */
#include "launcher/framework/framework_types.h"

#include "launcher/framework/event_sender.h"
#include "launcher/framework/singleton_creator.h"
#include "platform/engine/type_registry.h"

namespace Builtin::Common::Framework {

void RegisterFrameworkTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<EventDriver>("Builtin.Common.Framework.EventDriver");
  registry.Register<SingletonDriver>("Builtin.Common.Framework.SingletonDriver");
}

}  // namespace Builtin::Common::Framework
