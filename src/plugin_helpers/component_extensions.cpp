/*
 * Copies the state of one component to another of the same run-time type by walking the registry's
 * description of that type. Transfer picks the members, sends each property through CopyProperty,
 * then copies the enabled state and finally the fields. GetOrCreateComponent and RuntimeTypeOf
 * give callers the component and the description they need for this.
 */
#include "plugin_helpers/component_extensions.h"

#include <typeinfo>

#include "platform/base/console.h"
#include "platform/base/type_identity.h"
#include "platform/engine/transform.h"

namespace ComponentPresets {

namespace {

using qm::engine::Component;
using qm::engine::PropertyInfo;

std::vector<const PropertyInfo*> Members(const qm::engine::TypeInfo& type, bool withBases) {
  if (withBases) return type.Properties();
  std::vector<const PropertyInfo*> own;
  for (const auto& property : type.OwnProperties())
    own.push_back(&property);
  return own;
}

// Behaviours can be switched on and off; the transform of an object cannot.
bool CanBeDisabled(const Component& component) {
  return dynamic_cast<const qm::engine::Transform*>(&component) == nullptr;
}

// Copies one property, redirected when its name is in `exceptions()`: "mesh" is read and written
// through "sharedMesh". A redirect target that is absent or read-only throws, which Transfer logs
// before it goes on.
void CopyProperty(const qm::engine::TypeInfo& type, const PropertyInfo& property, Component& comp,
                  const Component& other) {
  const auto& names = ComponentExtensions::exceptions();
  const PropertyInfo* through = &property;
  if (const auto mapped = names.find(property.name); mapped != names.end()) {
    through = type.FindProperty(mapped->second);
    if (!through) {
      throw qm::MissingObjectError("no property '" + mapped->second + "' on " + type.FullName());
    }
    if (!through->Writable()) {
      throw qm::InvalidOperationError("property '" + mapped->second + "' is read-only");
    }
  }
  through->set(comp, through->get(other));
}

}  // namespace

const std::map<std::string, std::string>& ComponentExtensions::exceptions() {
  static const std::map<std::string, std::string> names{
      {"material", "sharedMaterial"},
      {"materials", "sharedMaterials"},
      {"mesh", "sharedMesh"},
  };
  return names;
}

// The types must match exactly; a derived type is refused with false. An unregistered type has no
// members to walk, so only the enabled state is copied and the result is still true.
bool ComponentExtensions::Transfer(Component& comp, const Component& other,
                                   bool considerBaseClasses) {
  if (!qm::SameType(typeid(comp), typeid(other))) return false;
  const auto* type = RuntimeTypeOf(comp);
  const auto members =
      type ? Members(*type, considerBaseClasses) : std::vector<const PropertyInfo*>{};
  for (const auto* property : members) {
    // Fields wait for the second loop, after the properties and the enabled state, so a field ends
    // up with the source's value even if a property setter changed it.
    if (property->field || !property->Writable()) continue;
    if (HasAnnotation<ObsoleteAnnotation>(*property) ||
        HasAnnotation<EditorBrowsableAnnotation>(*property)) {
      continue;
    }
    try {
      CopyProperty(*type, *property, comp, other);
    } catch (const std::exception& error) {
      qm::Log::Info(error.what());
    }
  }
  if (CanBeDisabled(comp) && CanBeDisabled(other)) comp.SetEnabled(other.Enabled());
  // Outside the try block, so an exception from a field is passed to the caller.
  for (const auto* property : members) {
    if (property->field) property->set(comp, property->get(other));
  }
  return true;
}

// A component of a derived type counts as a match, and the first match is returned.
Component& GetOrCreateComponent(qm::engine::GameObject& target, const qm::engine::TypeInfo& type) {
  for (auto* component : target.GetComponents<Component>()) {
    const auto* own = RuntimeTypeOf(*component);
    if (own && own->IsA(type)) return *component;
  }
  return target.AddComponent(type.Make(), type.EngineType());
}

const qm::engine::TypeInfo* RuntimeTypeOf(const Component& component) {
  return qm::engine::TypeRegistry::Current().Find(typeid(component));
}

}  // namespace ComponentPresets
