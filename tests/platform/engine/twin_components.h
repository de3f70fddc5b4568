#pragma once

// Two files each hold a component `Gear` in an unnamed namespace: same names, different types.

#include <string>

#include "platform/engine/type_registry.h"

namespace qm::engine::twins {

// Registers this file's Gear under `fullName`.
void RegisterFirstGear(TypeRegistry& registry, const std::string& fullName);
void RegisterSecondGear(TypeRegistry& registry, const std::string& fullName);
// The full name that the registry holds for this file's Gear, or "none".
std::string FirstGearName(const TypeRegistry& registry);
std::string SecondGearName(const TypeRegistry& registry);

}  // namespace qm::engine::twins
