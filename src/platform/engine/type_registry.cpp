#include "platform/engine/type_registry.h"

#include <algorithm>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"

namespace qm::engine {
namespace {

const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      return "nothing";
    case ValueKind::Bool:
      return "a Boolean";
    case ValueKind::Int:
      return "an integer";
    case ValueKind::Float:
      return "a number";
    case ValueKind::Text:
      return "a text";
    case ValueKind::Vector2:
      return "a 2-vector";
    case ValueKind::Vector3:
      return "a 3-vector";
    case ValueKind::Vector4:
      return "a 4-vector";
    case ValueKind::Object:
      return "an object reference";
    case ValueKind::Other:
      return "a value of its own type";
  }
  return "?";
}

}  // namespace

void ThrowValueMismatch(ValueKind wanted, const PropertyValue& given) {
  static constexpr ValueKind kHeld[] = {ValueKind::None,    ValueKind::Bool,    ValueKind::Int,
                                        ValueKind::Float,   ValueKind::Text,    ValueKind::Vector2,
                                        ValueKind::Vector3, ValueKind::Vector4, ValueKind::Object,
                                        ValueKind::Other};
  throw ArgumentError(std::string("expected ") + KindName(wanted) + ", got " +
                      KindName(kHeld[given.index()]));
}

bool TypeInfo::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

std::shared_ptr<Component> TypeInfo::Make() const {
  if (!engineType_->make) {
    throw InvalidOperationError(fullName_ + " has no default constructor to make one from");
  }
  return engineType_->make();
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* type = this; type; type = type->base_) {
    if (type == &other) return true;
  }
  return false;
}

std::vector<const PropertyInfo*> TypeInfo::Properties() const {
  std::vector<const PropertyInfo*> list =
      base_ ? base_->Properties() : std::vector<const PropertyInfo*>{};
  for (const auto& property : properties_)
    list.push_back(&property);
  return list;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view name) const {
  for (const TypeInfo* type = this; type; type = type->base_) {
    for (const auto& property : type->properties_) {
      if (property.name == name) return &property;
    }
  }
  return nullptr;
}

const MessageInfo* TypeInfo::FindMessage(std::string_view name) const {
  for (const TypeInfo* type = this; type; type = type->base_) {
    for (const auto& message : type->messages_) {
      if (message.name == name) return &message;
    }
  }
  return nullptr;
}

TypeRegistry& TypeRegistry::Current() {
  return Slot<TypeRegistry>();
}

TypeInfo& TypeRegistry::Add(const ComponentType& type, std::string fullName,
                            std::string shortName) {
  if (fullName.empty()) throw ArgumentError("a registered type needs a full name");
  if (shortName.empty()) {
    const auto dot = fullName.rfind('.');
    shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
  }
  auto found = byType_.find(TypeKey{type.type});
  TypeInfo* info;
  if (found != byType_.end()) {
    info = found->second;
    std::erase_if(byName_, [info](const auto& entry) { return entry.second == info; });
    *info = TypeInfo{};
  } else {
    types_.push_back(std::make_unique<TypeInfo>());
    info = types_.back().get();
    byType_[TypeKey{type.type}] = info;
  }
  info->fullName_ = std::move(fullName);
  info->shortName_ = std::move(shortName);
  info->engineType_ = &type;
  byName_[info->fullName_] = info;
  // A full name wins over another type's short name.
  byName_.try_emplace(info->shortName_, info);
  return *info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto found = byType_.find(TypeKey{&type});
  return found == byType_.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::Describe(const Component& component) const {
  if (const TypeInfo* own = Find(typeid(component))) return own;
  // An unregistered subtype: the registered type it is with the longest chain of bases.
  const TypeInfo* best = nullptr;
  int bestDepth = -1;
  for (const auto& type : types_) {
    if (!type->engineType_->isInstance(component)) continue;
    int depth = 0;
    for (const TypeInfo* base = type->base_; base; base = base->base_)
      ++depth;
    if (depth > bestDepth) {
      best = type.get();
      bestDepth = depth;
    }
  }
  return best;
}

std::vector<const TypeInfo*> TypeRegistry::DerivedFrom(const TypeInfo& base) const {
  std::vector<const TypeInfo*> list;
  for (const auto& type : types_) {
    if (type->IsA(base)) list.push_back(type.get());
  }
  return list;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> list;
  for (const auto& type : types_)
    list.push_back(type.get());
  return list;
}

Component& TypeRegistry::AddComponent(GameObject& object, std::string_view typeName) const {
  const TypeInfo* type = Find(typeName);
  if (!type) throw ArgumentError("no component type named '" + std::string(typeName) + "'");
  return object.AddComponent(type->Make(), type->EngineType());
}

Component* TypeRegistry::GetComponent(const GameObject& object, const TypeInfo& type) const {
  for (Component* component : object.Components()) {
    if (component->IsDoomed()) continue;
    const TypeInfo* own = Describe(*component);
    if (own && own->IsA(type)) return component;
  }
  return nullptr;
}

bool TypeRegistry::CopyProperties(const Component& source, Component& target,
                                  const CloneMap* map) const {
  const TypeInfo* type = Describe(source);
  if (!type) return true;
  bool allCopied = true;
  for (const PropertyInfo* property : type->Properties()) {
    if (!property->Writable() || property->obsolete) continue;
    try {
      PropertyValue value = property->get(source);
      if (map) {
        if (auto* reference = std::get_if<Handle<Object>>(&value)) {
          *reference = Handle<Object>(map->Map(reference->TryGet()));
        }
      }
      property->set(target, value);
    } catch (...) {
      allCopied = false;
      Log::Exception(std::current_exception(),
                     "copying property '" + property->name + "' of " + type->FullName());
    }
  }
  return allCopied;
}

}  // namespace qm::engine
