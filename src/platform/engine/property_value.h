#pragma once

// A described property's value, as the type registry moves it between components, templates and
// copies. Numbers widen to 64-bit integers or doubles, enumerations travel as integers, references
// to engine objects as weak handles, and any other value type in `std::any`.
// A plain value; any thread.

#include <any>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/base/errors.h"
#include "platform/engine/handle.h"
#include "platform/engine/object.h"
#include "platform/engine/vectors.h"

namespace qm::engine {

enum class ValueKind { None, Bool, Int, Float, Text, Vector2, Vector3, Vector4, Object, Other };

using PropertyValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2,
                                   Vector3, Vector4, Handle<Object>, std::any>;

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};

template <class V>
constexpr ValueKind KindOf() {
  using T = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<T, bool>)
    return ValueKind::Bool;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return ValueKind::Int;
  else if constexpr (std::is_floating_point_v<T>)
    return ValueKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return ValueKind::Text;
  else if constexpr (std::is_same_v<T, Vector2>)
    return ValueKind::Vector2;
  else if constexpr (std::is_same_v<T, Vector3>)
    return ValueKind::Vector3;
  else if constexpr (std::is_same_v<T, Vector4>)
    return ValueKind::Vector4;
  else if constexpr (IsHandle<T>::value)
    return ValueKind::Object;
  else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>)
    return ValueKind::Object;
  else
    return ValueKind::Other;
}

template <class V>
PropertyValue ToValue(const V& value) {
  using T = std::remove_cvref_t<V>;
  constexpr ValueKind kind = KindOf<T>();
  if constexpr (kind == ValueKind::Bool)
    return value;
  else if constexpr (kind == ValueKind::Int)
    return static_cast<std::int64_t>(value);
  else if constexpr (kind == ValueKind::Float)
    return static_cast<double>(value);
  else if constexpr (kind == ValueKind::Object)
    return Handle<Object>(value);
  else if constexpr (kind == ValueKind::Other)
    return std::any(value);
  else
    return value;
}

[[noreturn]] void ThrowValueMismatch(ValueKind wanted, const PropertyValue& given);

template <class V>
std::remove_cvref_t<V> FromValue(const PropertyValue& value) {
  using T = std::remove_cvref_t<V>;
  constexpr ValueKind kind = KindOf<T>();
  if constexpr (kind == ValueKind::Bool) {
    if (auto* held = std::get_if<bool>(&value)) return *held;
    if (auto* held = std::get_if<std::int64_t>(&value)) return *held != 0;
  } else if constexpr (kind == ValueKind::Int) {
    if (auto* held = std::get_if<std::int64_t>(&value)) return static_cast<T>(*held);
    if (auto* held = std::get_if<bool>(&value)) return static_cast<T>(*held);
    if (auto* held = std::get_if<double>(&value)) return static_cast<T>(*held);
  } else if constexpr (kind == ValueKind::Float) {
    if (auto* held = std::get_if<double>(&value)) return static_cast<T>(*held);
    if (auto* held = std::get_if<std::int64_t>(&value)) return static_cast<T>(*held);
  } else if constexpr (kind == ValueKind::Object) {
    const auto* held = std::get_if<Handle<Object>>(&value);
    if (std::holds_alternative<std::monostate>(value)) return T{};
    if (held) {
      if constexpr (IsHandle<T>::value) {
        return held->template As<typename IsHandle<T>::Target>();
      } else {
        Object* target = held->TryGet();
        return target ? dynamic_cast<T>(target) : nullptr;
      }
    }
  } else if constexpr (kind == ValueKind::Other) {
    if (auto* held = std::get_if<std::any>(&value)) {
      if (auto* typed = std::any_cast<T>(held)) return *typed;
    }
  } else {
    if (auto* held = std::get_if<T>(&value)) return *held;
  }
  ThrowValueMismatch(kind, value);
}

}  // namespace qm::engine
