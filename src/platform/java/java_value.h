#pragma once

// Values that cross the Java bridge. A `JavaValue` keeps the Java type of what it holds, so a
// call's arguments pick the Java overload they mean and a stand-in can see what was passed: an int
// stays an int, a string that is null stays a String. `JavaObject` and `JavaClass` hold a reference
// on the Java side; copies share it and the last copy releases it, on whichever thread that is.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::java {

// The order matches the alternatives of `JavaValue::Storage`.
enum class JavaType : std::uint8_t {
  Void,
  Bool,
  Int,
  Long,
  Float,
  Double,
  String,
  Object,
  BoolArray,
  ByteArray,
  IntArray,
  LongArray,
  FloatArray,
  DoubleArray,
  StringArray,
  ObjectArray,
};

// Java's spelling: "void", "boolean", "int", "long", "float", "double", "String", "Object",
// "boolean[]" ... "String[]", "Object[]".
std::string_view JavaTypeName(JavaType type);

// What a bridge keeps for one Java reference. Each bridge has its own kind.
class JavaHandle {
 public:
  virtual ~JavaHandle() = default;
  // The reference as the VM knows it (a global `jobject` for the JNI bridge); never null.
  virtual void* Raw() const = 0;
};

class JavaObject {
 public:
  JavaObject() = default;
  explicit JavaObject(std::shared_ptr<const JavaHandle> handle) : handle_(std::move(handle)) {}

  explicit operator bool() const { return handle_ != nullptr; }
  // The raw reference, or nullptr for a null object.
  void* Raw() const { return handle_ ? handle_->Raw() : nullptr; }
  // Drops this copy's share of the reference; the object becomes null.
  void Release() { handle_.reset(); }
  const std::shared_ptr<const JavaHandle>& Handle() const { return handle_; }

 private:
  std::shared_ptr<const JavaHandle> handle_;
};

// A Java class and its binary name ("android.os.Build$VERSION").
class JavaClass {
 public:
  JavaClass() = default;
  JavaClass(JavaObject object, std::string name)
      : object_(std::move(object)), name_(std::move(name)) {}

  explicit operator bool() const { return static_cast<bool>(object_); }
  void* Raw() const { return object_.Raw(); }
  void Release() { object_.Release(); }
  const std::string& Name() const { return name_; }
  // The class as a Java object (a `java.lang.Class`).
  const JavaObject& Object() const { return object_; }

 private:
  JavaObject object_;
  std::string name_;
};

// A Java String: null and empty differ.
using JavaString = std::optional<std::string>;

class JavaValue {
 public:
  using Storage =
      std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, JavaString,
                   JavaObject, std::vector<bool>, std::vector<std::uint8_t>,
                   std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<float>,
                   std::vector<double>, std::vector<std::string>, std::vector<JavaObject>>;

  // No value: a void result, or a proxy method that answers nothing.
  JavaValue() = default;
  JavaValue(bool value) : value_(value) {}
  JavaValue(std::int32_t value) : value_(value) {}
  JavaValue(std::int64_t value) : value_(value) {}
  JavaValue(float value) : value_(value) {}
  JavaValue(double value) : value_(value) {}
  JavaValue(const char* value) : value_(value ? JavaString(value) : JavaString()) {}
  JavaValue(std::string_view value) : value_(JavaString(std::string(value))) {}
  JavaValue(std::string value) : value_(JavaString(std::move(value))) {}
  JavaValue(JavaString value) : value_(std::move(value)) {}
  JavaValue(std::nullopt_t) : value_(JavaString()) {}
  JavaValue(JavaObject value) : value_(std::move(value)) {}
  JavaValue(const JavaClass& value) : value_(value.Object()) {}
  JavaValue(std::vector<bool> value) : value_(std::move(value)) {}
  JavaValue(std::vector<std::uint8_t> value) : value_(std::move(value)) {}
  JavaValue(std::vector<std::int32_t> value) : value_(std::move(value)) {}
  JavaValue(std::vector<std::int64_t> value) : value_(std::move(value)) {}
  JavaValue(std::vector<float> value) : value_(std::move(value)) {}
  JavaValue(std::vector<double> value) : value_(std::move(value)) {}
  JavaValue(std::vector<std::string> value) : value_(std::move(value)) {}
  JavaValue(std::vector<JavaObject> value) : value_(std::move(value)) {}

  // The null value of a reference type: a null String, object or array.
  static JavaValue Null(JavaType type);

  JavaType Type() const { return static_cast<JavaType>(value_.index()); }
  // A null String or object; arrays are never null here.
  bool IsNull() const;
  const Storage& Get() const { return value_; }

  // The value as T; throws `InvalidOperationError` naming both types when it holds another type.
  // `std::string` reads a null String as empty; `JavaString` keeps the difference.
  template <class T>
  T As() const;

  // For logs and call records: "int 5", "String \"a\"", "String null", "Object", "String[2]".
  std::string Describe() const;

 private:
  explicit JavaValue(Storage value) : value_(std::move(value)) {}
  [[noreturn]] void ThrowMismatch(JavaType wanted) const;

  Storage value_;
};

// The Java type that a C++ result type asks for.
template <class T>
struct JavaTypeOf;
template <>
struct JavaTypeOf<void> : std::integral_constant<JavaType, JavaType::Void> {};
template <>
struct JavaTypeOf<bool> : std::integral_constant<JavaType, JavaType::Bool> {};
template <>
struct JavaTypeOf<std::int32_t> : std::integral_constant<JavaType, JavaType::Int> {};
template <>
struct JavaTypeOf<std::int64_t> : std::integral_constant<JavaType, JavaType::Long> {};
template <>
struct JavaTypeOf<float> : std::integral_constant<JavaType, JavaType::Float> {};
template <>
struct JavaTypeOf<double> : std::integral_constant<JavaType, JavaType::Double> {};
template <>
struct JavaTypeOf<std::string> : std::integral_constant<JavaType, JavaType::String> {};
template <>
struct JavaTypeOf<JavaString> : std::integral_constant<JavaType, JavaType::String> {};
template <>
struct JavaTypeOf<JavaObject> : std::integral_constant<JavaType, JavaType::Object> {};
template <>
struct JavaTypeOf<std::vector<bool>> : std::integral_constant<JavaType, JavaType::BoolArray> {};
template <>
struct JavaTypeOf<std::vector<std::uint8_t>>
    : std::integral_constant<JavaType, JavaType::ByteArray> {};
template <>
struct JavaTypeOf<std::vector<std::int32_t>>
    : std::integral_constant<JavaType, JavaType::IntArray> {};
template <>
struct JavaTypeOf<std::vector<std::int64_t>>
    : std::integral_constant<JavaType, JavaType::LongArray> {};
template <>
struct JavaTypeOf<std::vector<float>> : std::integral_constant<JavaType, JavaType::FloatArray> {};
template <>
struct JavaTypeOf<std::vector<double>> : std::integral_constant<JavaType, JavaType::DoubleArray> {};
template <>
struct JavaTypeOf<std::vector<std::string>>
    : std::integral_constant<JavaType, JavaType::StringArray> {};
template <>
struct JavaTypeOf<std::vector<JavaObject>>
    : std::integral_constant<JavaType, JavaType::ObjectArray> {};

template <class T>
T JavaValue::As() const {
  if constexpr (std::is_same_v<T, std::string>) {
    if (const auto* text = std::get_if<JavaString>(&value_)) return text->value_or(std::string());
    ThrowMismatch(JavaType::String);
  } else {
    if (const auto* held = std::get_if<T>(&value_)) return *held;
    ThrowMismatch(JavaTypeOf<T>::value);
  }
}

}  // namespace qm::java
