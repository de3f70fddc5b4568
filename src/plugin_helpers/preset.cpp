/*
 * Keeps a component's values in a snapshot component on an inactive holder object and copies them
 * to and from components of exactly the same type. From builds the holder, ApplyTo copies out of
 * the snapshot, UpdateFrom copies into it, and Free destroys the holder. The snapshot is reached
 * through a handle that is tested before use.
 */
#include "plugin_helpers/preset.h"

#include <cstdlib>

#include "platform/base/type_identity.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "plugin_helpers/floating_mgr.h"
#include "plugin_helpers/test_compression.h"

namespace ComponentPresets {

using qm::engine::Component;
using qm::engine::Object;

Preset& Preset::From(const Component& component) {
  const auto* type = RuntimeTypeOf(component);
  if (!type) {
    throw qm::InvalidOperationError("the component's type is not registered: " +
                                    component.TypeName());
  }
  // Drops the sign of the id, so -42 gives the holder name "tmp_42".
  const auto id = std::llabs(static_cast<long long>(component.InstanceId()));
  auto& holder = qm::engine::GameObject::Create("tmp_" + std::to_string(id));
  // The preset sits on the same holder as its snapshot, so destroying the holder ends both.
  auto& preset = GetOrCreateComponent<Preset>(holder);
  auto& snapshot = GetOrCreateComponent(holder, *type);
  ComponentExtensions::TransferValuesFrom(snapshot, component, true);
  preset._component = qm::engine::Handle<Component>(snapshot);
  holder.SetActive(false);
  return preset;
}

const qm::engine::TypeInfo* Preset::ComponentType() const {
  const auto* snapshot = _component.TryGet();
  return snapshot ? RuntimeTypeOf(*snapshot) : nullptr;
}

Component* Preset::TargetComponent() const {
  return _component.TryGet();
}

// Only redirects the handle; the former snapshot is not destroyed.
void Preset::SetTargetComponent(Component* component) {
  _component = qm::engine::Handle<Component>(component);
}

bool Preset::CanBeAppliedTo(const Object* target) const {
  const auto* snapshot = _component.TryGet();
  if (!target || !snapshot) return false;
  return qm::SameType(typeid(*target), typeid(*snapshot));
}

// CanBeAppliedTo has already checked the snapshot, so the dereference below cannot meet null.
bool Preset::ApplyTo(Object* target) {
  auto* component = dynamic_cast<Component*>(target);
  if (!component || !CanBeAppliedTo(target)) return false;
  ComponentExtensions::TransferValuesFrom(*component, *_component.TryGet(), true);
  return true;
}

// Stops at the first target that fails; earlier ones keep their new values. An empty span gives
// true.
bool Preset::ApplyTo(std::span<Object* const> targets) {
  for (auto* target : targets) {
    if (!ApplyTo(target)) return false;
  }
  return true;
}

bool Preset::UpdateFrom(Component* component) {
  auto* snapshot = _component.TryGet();
  if (!snapshot || !component || !CanBeAppliedTo(component)) return false;
  ComponentExtensions::TransferValuesFrom(*snapshot, *component, true);
  return true;
}

// The handle is cleared first, so a second call returns false. A holder whose scene has no name is
// left alone.
bool Preset::Free() {
  auto* snapshot = _component.TryGet();
  _component = nullptr;
  if (!snapshot) return false;
  auto& holder = snapshot->Owner();
  if (holder.GetScene().Name().empty()) return false;
  holder.Destroy();
  return true;
}

std::string Preset::GetTargetFullTypeName() const {
  const auto* type = ComponentType();
  return type ? type->FullName() : std::string();
}

std::string Preset::GetTargetTypeName() const {
  const auto* type = ComponentType();
  return type ? type->ShortName() : std::string();
}

void RegisterPluginHelperTypes(qm::engine::TypeRegistry& registry) {
  // Registered as a field, so a preset copies it in Transfer's last loop.
  registry.Register<FloatingMgr>("FloatingMgr").Field("_FoamHight", &FloatingMgr::FoamHight_);
  registry.Register<Preset>("ComponentPresets.Preset");
  registry.Register<TestCompression>("TestCompression");
}

}  // namespace ComponentPresets
