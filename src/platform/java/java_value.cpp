#include "platform/java/java_value.h"

#include <array>

#include "platform/base/errors.h"

namespace qm::java {

std::string_view JavaTypeName(JavaType type) {
  static constexpr std::array<std::string_view, 16> kNames = {
      "void",      "boolean", "int",   "long",   "float",   "double",   "String",   "Object",
      "boolean[]", "byte[]",  "int[]", "long[]", "float[]", "double[]", "String[]", "Object[]"};
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view("?");
}

JavaValue JavaValue::Null(JavaType type) {
  switch (type) {
    case JavaType::String:
      return JavaValue(JavaString());
    case JavaType::Object:
      return JavaValue(JavaObject());
    default:
      throw ArgumentError("A Java " + std::string(JavaTypeName(type)) + " cannot be null here");
  }
}

bool JavaValue::IsNull() const {
  if (const auto* text = std::get_if<JavaString>(&value_)) return !text->has_value();
  if (const auto* object = std::get_if<JavaObject>(&value_)) return !*object;
  return false;
}

void JavaValue::ThrowMismatch(JavaType wanted) const {
  throw InvalidOperationError("Java value is " + std::string(JavaTypeName(Type())) + ", not " +
                              std::string(JavaTypeName(wanted)));
}

std::string JavaValue::Describe() const {
  const std::string name(JavaTypeName(Type()));
  return std::visit(
      [&](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return name;
        } else if constexpr (std::is_same_v<T, bool>) {
          return name + (held ? " true" : " false");
        } else if constexpr (std::is_arithmetic_v<T>) {
          return name + " " + std::to_string(held);
        } else if constexpr (std::is_same_v<T, JavaString>) {
          return held ? name + " \"" + *held + "\"" : name + " null";
        } else if constexpr (std::is_same_v<T, JavaObject>) {
          return held ? name : name + " null";
        } else {
          return name.substr(0, name.size() - 2) + "[" + std::to_string(held.size()) + "]";
        }
      },
      value_);
}

}  // namespace qm::java
