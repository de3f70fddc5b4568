#pragma once

// What the JNI bridge shares with its handles and proxies: the VM, the class loader found on the
// main thread, cached classes and reflection methods, and the members resolved so far. Internal
// to platform/java; any thread may use it.

#include <jni.h>

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/java/java_value.h"

namespace qm::java::jni {

enum class Kind : std::uint8_t {
  Void,
  Boolean,
  Byte,
  Char,
  Short,
  Int,
  Long,
  Float,
  Double,
  Reference
};

// The boxes, in the order of `TypeInfo::acceptsBox`.
enum class Box : std::uint8_t { Boolean, Integer, Long, Float, Double };

// A parameter, result or field type.
struct TypeInfo {
  Kind kind = Kind::Reference;
  std::string name;            // Java's name: "int", "java.lang.String", "[I"
  jclass type = nullptr;       // global, for references
  jclass component = nullptr;  // global, for arrays of references
  bool isString = false;
  bool isObject = false;  // java.lang.Object
  bool acceptsString = false;
  std::array<bool, 5> acceptsBox{};
  JavaType arrayType = JavaType::Void;  // the typed array that this type is, if any
};

// A method, constructor or field, resolved once.
struct Member {
  jmethodID method = nullptr;
  jfieldID field = nullptr;
  bool isStatic = false;
  std::vector<TypeInfo> params;
  TypeInfo result;       // the return type, or the field's type
  std::string describe;  // "com.example.Foo.bar(java.lang.String, int)"
};

// The raw reference of an object made by this bridge: nullptr for a null object,
// `ArgumentError` for an object of another bridge.
jobject Unwrap(const JavaObject& object);

class Context : public std::enable_shared_from_this<Context> {
 public:
  // Classes are found through `classLoader` from every thread. Without one, through the loader
  // of the bridge's own helper classes as the constructing thread finds them, so construct on a
  // thread that sees the app's classes (the main thread).
  Context(JavaVM* vm, JNIEnv* env, jobject classLoader);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  JavaVM* Vm() const { return vm_; }

  // A global class reference (kept for the context's life), or null when there is no such class.
  jclass FindClass(JNIEnv* env, std::string_view name);
  // The same, throwing `MissingObjectError` for one of the bridge's helpers that is missing.
  jclass RequireClass(JNIEnv* env, std::string_view name);
  std::string ClassName(JNIEnv* env, jclass type);

  const Member& ResolveMethod(JNIEnv* env, jclass type, const std::string& className,
                              std::string_view name, bool isStatic,
                              std::span<const JavaValue> args);
  const Member& ResolveConstructor(JNIEnv* env, jclass type, const std::string& className,
                                   std::span<const JavaValue> args);
  const Member& ResolveField(JNIEnv* env, jclass type, const std::string& className,
                             std::string_view name, bool isStatic);

  // Arguments for `member`, as local references inside the caller's frame.
  std::vector<jvalue> MakeArgs(JNIEnv* env, const Member& member, std::span<const JavaValue> args);
  jvalue MakeArg(JNIEnv* env, const TypeInfo& type, const JavaValue& value);
  // -1 when `value` cannot be passed as `type`; else lower is closer.
  int Score(JNIEnv* env, const TypeInfo& type, const JavaValue& value);

  // A raw result (or field value) of `type` as the `wanted` Java type.
  JavaValue ToValue(JNIEnv* env, const TypeInfo& type, jvalue raw, JavaType wanted,
                    const std::string& describe);
  // A Java object as a value, unboxing boxes and reading strings: how proxies see arguments.
  JavaValue FromObject(JNIEnv* env, jobject object);
  // A value as a Java object, boxing primitives: how proxies answer.
  jobject ToObject(JNIEnv* env, const JavaValue& value);

  JavaObject Wrap(JNIEnv* env, jobject local);

  jclass ProxyClass() const { return proxyClass_; }
  jmethodID ProxyCreate() const { return proxyCreate_; }

 private:
  using Candidates = std::vector<Member>;

  const Member& Choose(JNIEnv* env, const Candidates& candidates, const std::string& what,
                       std::span<const JavaValue> args);
  TypeInfo DescribeType(JNIEnv* env, jclass type);
  void AddExecutable(JNIEnv* env, jobject executable, bool isConstructor, std::string_view name,
                     std::size_t arity, bool isStatic, const std::string& className,
                     Candidates& out);
  jclass Global(JNIEnv* env, jclass local);
  jobject MakeBox(JNIEnv* env, jni::Box box, jvalue value);
  jobject NewArray(JNIEnv* env, const JavaValue& value, jclass component);
  JavaValue ReadArray(JNIEnv* env, jobject array, JavaType type);

  JavaVM* vm_;
  jobject loader_ = nullptr;
  jclass classClass_, stringClass_, objectClass_, methodClass_, fieldClass_, modifierClass_,
      notFoundClass_;
  std::array<jclass, 5> boxClasses_{};
  std::array<jmethodID, 5> boxValueOf_{};
  std::array<jmethodID, 5> unbox_{};
  std::array<jclass, 8> arrayClasses_{};  // boolean[] ... String[], Object[] by JavaType order
  jmethodID forName_, getName_, getMethods_, getDeclaredMethods_, getDeclaredConstructors_,
      getSuperclass_, getField_, getDeclaredField_, getComponentType_;
  jmethodID methodName_, methodParams_, methodReturn_, methodModifiers_, methodIsBridge_;
  jmethodID ctorParams_, fieldType_, fieldModifiers_, isStatic_;
  jclass proxyClass_ = nullptr;
  jmethodID proxyCreate_ = nullptr;

  std::mutex mutex_;
  std::unordered_map<std::string, jclass> classes_;
  std::vector<jclass> globals_;
  std::unordered_map<std::string, std::unique_ptr<Candidates>> members_;
};

}  // namespace qm::java::jni
