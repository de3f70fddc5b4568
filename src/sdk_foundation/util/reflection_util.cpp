#include "sdk_foundation/util/reflection_util.h"

#include <string>

#include "platform/base/console.h"

namespace ZaraDuz::Util {

const qm::engine::TypeInfo* ReflectionUtil::GetTypeInAllAssembly(std::string_view typeFQN) {
  if (const auto* type = qm::engine::TypeRegistry::Current().Find(typeFQN)) return type;
  qm::Log::Error("Cannot Find Type " + std::string(typeFQN));
  return nullptr;
}

std::vector<const qm::engine::TypeInfo*> ReflectionUtil::GetAllTypesWithAttribute(
    std::string_view attribute, bool inherit) {
  static_cast<void>(inherit);
  std::vector<const qm::engine::TypeInfo*> found;
  for (const auto* type : qm::engine::TypeRegistry::Current().All()) {
    for (const auto* at = type; at != nullptr; at = at->Base()) {
      if (at->HasTag(attribute)) {
        found.push_back(type);
        break;
      }
    }
  }
  return found;
}

}  // namespace ZaraDuz::Util
