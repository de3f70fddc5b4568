#pragma once

// The value transfer between two components of one run-time type, through the type registry's
// described properties and fields, and getting or adding a component of a given type. A
// property that fails to copy is logged and skipped; fields are copied as they are.
// Main thread.

#include <map>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace ComponentPresets {

// Annotations a described property may carry.
struct ObsoleteAnnotation {};
struct EditorBrowsableAnnotation {};

class ComponentExtensions {
 public:
  // Copied through the second name in place of the first.
  static const std::map<std::string, std::string>& exceptions();

  // Copies `other` onto `comp` when both have the same run-time type: the writable properties
  // without an obsolete or editor-browsable annotation (all inherited ones too with
  // `considerBaseClasses`), the enabled state, then the fields. `comp` as a `T`, or null when
  // the types differ or `comp` is no `T`.
  template <class T = qm::engine::Component>
  static T* TransferValuesFrom(qm::engine::Component& comp, const qm::engine::Component& other,
                               bool considerBaseClasses) {
    if (!Transfer(comp, other, considerBaseClasses)) return nullptr;
    return dynamic_cast<T*>(&comp);
  }

  template <class T>
  static bool HasAnnotation(const qm::engine::PropertyInfo& property) {
    if constexpr (std::is_same_v<T, ObsoleteAnnotation>) {
      return property.obsolete;
    } else if constexpr (std::is_same_v<T, EditorBrowsableAnnotation>) {
      return !property.browsable;
    } else {
      return false;
    }
  }

 private:
  static bool Transfer(qm::engine::Component& comp, const qm::engine::Component& other,
                       bool considerBaseClasses);
};

// The component of `type` on `target`, added when it has none.
qm::engine::Component& GetOrCreateComponent(qm::engine::GameObject& target,
                                            const qm::engine::TypeInfo& type);

template <class T>
T& GetOrCreateComponent(qm::engine::GameObject& target) {
  return target.GetOrAddComponent<T>();
}

// The registry's description of the component's run-time type; null when it is not registered.
const qm::engine::TypeInfo* RuntimeTypeOf(const qm::engine::Component& component);

}  // namespace ComponentPresets
