#pragma once

// The body of each file of twin_components.h: included by both, it declares in an unnamed
// namespace a component `Gear` of the including file's own.

#include <string>

#include "platform/engine/component.h"
#include "twin_components.h"

namespace qm::engine::twins {
namespace {

struct Gear : Component {};

void RegisterThisGear(TypeRegistry& registry, const std::string& fullName) {
  registry.Register<Gear>(fullName);
}

std::string ThisGearName(const TypeRegistry& registry) {
  const auto* found = registry.Find<Gear>();
  return found ? found->FullName() : std::string("none");
}

}  // namespace
}  // namespace qm::engine::twins
