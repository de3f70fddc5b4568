#pragma once

// The component type registry: for each registered component type its full and short name, its
// base, a factory, attribute tags, ordered described properties (get/set, writable, obsolete and
// browsable flags) and the message methods that `SendMessage` may call (none or one string
// argument). Properties and messages are inherited from the base. Templates fill components
// through it, clones and copies go through its properties, and messages find their methods here.
//
// A runtime slot (`TypeRegistry::Current()`), filled by explicit calls from the composition root
// (static initialisers in a static library are dropped). Register a base before its subtypes.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/type_identity.h"
#include "platform/engine/component.h"
#include "platform/engine/property_value.h"

namespace qm::engine {

class GameObject;

struct PropertyFlags {
  bool obsolete = false;
  bool browsable = true;
};

struct PropertyInfo {
  std::string name;
  ValueKind kind = ValueKind::None;
  const std::type_info* valueType = nullptr;  // the C++ type behind the value
  std::function<PropertyValue(const Component&)> get;
  std::function<void(Component&, const PropertyValue&)> set;  // empty when read-only
  bool obsolete = false;
  bool browsable = true;
  // Registered with `Field`: a data member rather than an accessor pair.
  bool field = false;

  bool Writable() const { return static_cast<bool>(set); }
};

struct MessageInfo {
  std::string name;
  bool takesText = false;
  std::function<void(Component&, const std::string&)> call;
};

class TypeInfo {
 public:
  const std::string& FullName() const { return fullName_; }
  const std::string& ShortName() const { return shortName_; }
  const TypeInfo* Base() const { return base_; }
  const std::type_info& CppType() const { return *engineType_->type; }
  const ComponentType& EngineType() const { return *engineType_; }
  const std::vector<std::string>& Tags() const { return tags_; }
  bool HasTag(std::string_view tag) const;

  // A fresh component of this type; throws `InvalidOperationError` without a default constructor.
  std::shared_ptr<Component> Make() const;
  bool IsA(const TypeInfo& other) const;

  // Own properties only, in order of registration.
  const std::vector<PropertyInfo>& OwnProperties() const { return properties_; }
  // The base's properties first, then this type's.
  std::vector<const PropertyInfo*> Properties() const;
  // This type's own first, then up the bases.
  const PropertyInfo* FindProperty(std::string_view name) const;
  const MessageInfo* FindMessage(std::string_view name) const;

 private:
  template <class T>
  friend class TypeBuilder;
  friend class TypeRegistry;

  std::string fullName_;
  std::string shortName_;
  const TypeInfo* base_ = nullptr;
  const ComponentType* engineType_ = nullptr;
  std::vector<std::string> tags_;
  std::vector<PropertyInfo> properties_;
  std::vector<MessageInfo> messages_;
};

// Fills one type's description; returned by `TypeRegistry::Register<T>`.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info, class TypeRegistry& registry)
      : info_(info), registry_(registry) {}

  template <class B>
  TypeBuilder& Base();
  TypeBuilder& Tag(std::string tag) {
    info_.tags_.push_back(std::move(tag));
    return *this;
  }

  // A property through a getter and a setter (or none: read-only).
  template <class G, class S = std::nullptr_t>
  TypeBuilder& Property(std::string name, G (T::*getter)() const, S setter = nullptr,
                        PropertyFlags flags = {}) {
    using V = std::remove_cvref_t<G>;
    PropertyInfo property = Describe<V>(std::move(name), flags);
    property.get = [getter](const Component& owner) {
      return ToValue<V>((static_cast<const T&>(owner).*getter)());
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      property.set = [setter, where = Where(property.name)](Component& owner,
                                                            const PropertyValue& value) {
        (static_cast<T&>(owner).*setter)(Convert<V>(value, where));
      };
    }
    info_.properties_.push_back(std::move(property));
    return *this;
  }

  // A property that is a data member.
  template <class V>
  TypeBuilder& Field(std::string name, V T::* member, PropertyFlags flags = {}) {
    PropertyInfo property = Describe<V>(std::move(name), flags);
    property.get = [member](const Component& owner) {
      return ToValue<V>(static_cast<const T&>(owner).*member);
    };
    property.set = [member, where = Where(property.name)](Component& owner,
                                                          const PropertyValue& value) {
      static_cast<T&>(owner).*member = Convert<V>(value, where);
    };
    property.field = true;
    info_.properties_.push_back(std::move(property));
    return *this;
  }

  // A property given by functions, for values that need converting.
  TypeBuilder& Property(PropertyInfo property) {
    info_.properties_.push_back(std::move(property));
    return *this;
  }

  TypeBuilder& Message(std::string name, void (T::*method)()) {
    info_.messages_.push_back(
        {std::move(name), false,
         [method](Component& owner, const std::string&) { (static_cast<T&>(owner).*method)(); }});
    return *this;
  }
  template <class A>
    requires std::is_convertible_v<const std::string&, A>
  TypeBuilder& Message(std::string name, void (T::*method)(A)) {
    info_.messages_.push_back(
        {std::move(name), true, [method](Component& owner, const std::string& text) {
           (static_cast<T&>(owner).*method)(text);
         }});
    return *this;
  }

  const TypeInfo& Info() const { return info_; }

 private:
  std::string Where(const std::string& name) const {
    return "property '" + name + "' of " + info_.fullName_;
  }
  // A value of the wrong kind names the property in its error.
  template <class V>
  static std::remove_cvref_t<V> Convert(const PropertyValue& value, const std::string& where) {
    try {
      return FromValue<V>(value);
    } catch (const ArgumentError& error) {
      throw ArgumentError(where + ": " + error.what());
    }
  }

  template <class V>
  static PropertyInfo Describe(std::string name, PropertyFlags flags) {
    PropertyInfo property;
    property.name = std::move(name);
    property.kind = KindOf<V>();
    property.valueType = &typeid(V);
    property.obsolete = flags.obsolete;
    property.browsable = flags.browsable;
    return property;
  }

  TypeInfo& info_;
  class TypeRegistry& registry_;
};

class TypeRegistry {
 public:
  static TypeRegistry& Current();

  // Registers `T` under its dotted full name; the short name is the part after the last dot
  // unless given. Registering a type again replaces its description.
  template <class T>
  TypeBuilder<T> Register(std::string fullName, std::string shortName = {}) {
    return TypeBuilder<T>(Add(ComponentTypeOf<T>(), std::move(fullName), std::move(shortName)),
                          *this);
  }

  // By full or short name; null when unknown.
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(typeid(T));
  }
  // The description of `component`'s own type, or of its nearest registered base.
  const TypeInfo* Describe(const Component& component) const;
  // Every registered type that is `base` or derives from it, in order of registration.
  std::vector<const TypeInfo*> DerivedFrom(const TypeInfo& base) const;
  std::vector<const TypeInfo*> All() const;

  // Adds a component of the named type; throws `ArgumentError` for an unknown name.
  Component& AddComponent(GameObject& object, std::string_view typeName) const;
  // The first component of `object` that is a `type`.
  Component* GetComponent(const GameObject& object, const TypeInfo& type) const;

  // Copies the writable, current properties of `source` into `target` (same type, or one of its
  // bases' properties), re-pointing references through `map` when given. A property that throws
  // is logged and the rest are copied. Returns false when any failed.
  bool CopyProperties(const Component& source, Component& target,
                      const class CloneMap* map = nullptr) const;

 private:
  TypeInfo& Add(const ComponentType& type, std::string fullName, std::string shortName);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  // By type identity (platform/base/type_identity.h).
  std::unordered_map<TypeKey, TypeInfo*, TypeKeyHash> byType_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>, "the base must be a base class");
  const TypeInfo* base = registry_.template Find<B>();
  if (!base) {
    throw InvalidOperationError("register " + DemangledName(typeid(B)) + " before " +
                                info_.fullName_);
  }
  info_.base_ = base;
  return *this;
}

}  // namespace qm::engine
