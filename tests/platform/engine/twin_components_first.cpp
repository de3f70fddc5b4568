// One of the two files of twin_components.h.

#include "twin_components_file.h"

namespace qm::engine::twins {

void RegisterFirstGear(TypeRegistry& registry, const std::string& fullName) {
  RegisterThisGear(registry, fullName);
}

std::string FirstGearName(const TypeRegistry& registry) {
  return ThisGearName(registry);
}

}  // namespace qm::engine::twins
