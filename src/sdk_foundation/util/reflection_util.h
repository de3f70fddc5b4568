#pragma once

// Type lookup by name and by attribute, over the engine's type registry (component types
// registered by the composition root, with their bases and attribute tags): the agent hub
// creates agents by their full dotted name through it. Main thread, as the registry.

#include <string_view>
#include <vector>

#include "platform/engine/type_registry.h"

namespace ZaraDuz::Util {

class ReflectionUtil {
 public:
  // The type of that full (or short) name; null, with the error "Cannot Find Type " + name
  // logged, when none is registered.
  static const qm::engine::TypeInfo* GetTypeInAllAssembly(std::string_view typeFQN);
  // Every registered type that carries the attribute tag itself or through a base, in order of
  // registration. `inherit` has no effect.
  static std::vector<const qm::engine::TypeInfo*> GetAllTypesWithAttribute(
      std::string_view attribute, bool inherit = true);
};

}  // namespace ZaraDuz::Util
