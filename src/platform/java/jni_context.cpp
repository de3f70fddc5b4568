#include "platform/java/jni_context.h"

#include <algorithm>
#include <utility>

#include "platform/base/errors.h"
#include "platform/java/java_exception.h"
#include "platform/java/jni_env.h"

namespace qm::java::jni {

namespace {

// A global reference owned by a `JavaObject`; the last copy deletes it on whichever thread.
class GlobalRef final : public JavaHandle {
 public:
  GlobalRef(std::shared_ptr<Context> context, jobject ref)
      : context_(std::move(context)), ref_(ref) {}
  ~GlobalRef() override {
    try {
      EnvScope env(context_->Vm());
      env->DeleteGlobalRef(ref_);
    } catch (...) {
      // The VM is gone or refuses the thread; the reference goes with it.
    }
  }
  void* Raw() const override { return ref_; }

 private:
  std::shared_ptr<Context> context_;
  jobject ref_;
};

struct Primitive {
  std::string_view name;
  Kind kind;
};

constexpr Primitive kPrimitives[] = {
    {"void", Kind::Void}, {"boolean", Kind::Boolean}, {"byte", Kind::Byte},
    {"char", Kind::Char}, {"short", Kind::Short},     {"int", Kind::Int},
    {"long", Kind::Long}, {"float", Kind::Float},     {"double", Kind::Double},
};

struct ArrayName {
  std::string_view name;
  JavaType type;
};

constexpr ArrayName kArrays[] = {
    {"[Z", JavaType::BoolArray},
    {"[B", JavaType::ByteArray},
    {"[I", JavaType::IntArray},
    {"[J", JavaType::LongArray},
    {"[F", JavaType::FloatArray},
    {"[D", JavaType::DoubleArray},
    {"[Ljava.lang.String;", JavaType::StringArray},
};

std::size_t ArrayIndex(JavaType type) {
  return static_cast<std::size_t>(type) - static_cast<std::size_t>(JavaType::BoolArray);
}

bool IsArray(JavaType type) {
  return type >= JavaType::BoolArray;
}

void Check(JNIEnv* env) {
  ThrowIfPending(env);
}

std::string DescribeArgs(std::span<const JavaValue> args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += JavaTypeName(args[i].Type());
  }
  return text + ")";
}

template <class T, class J>
std::vector<J> Convert(const std::vector<T>& values) {
  return std::vector<J>(values.begin(), values.end());
}

}  // namespace

jobject Unwrap(const JavaObject& object) {
  if (!object) return nullptr;
  const auto* ref = dynamic_cast<const GlobalRef*>(object.Handle().get());
  if (!ref) throw ArgumentError("The Java object was made by another Java bridge");
  return static_cast<jobject>(ref->Raw());
}

Context::Context(JavaVM* vm, JNIEnv* env, jobject classLoader) : vm_(vm) {
  LocalFrame frame(env, 64);
  auto global = [&](const char* name) {
    jclass local = env->FindClass(name);
    Check(env);
    return Global(env, local);
  };
  auto method = [&](jclass type, const char* name, const char* signature) {
    jmethodID id = env->GetMethodID(type, name, signature);
    Check(env);
    return id;
  };
  auto staticMethod = [&](jclass type, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(type, name, signature);
    Check(env);
    return id;
  };
  classClass_ = global("java/lang/Class");
  stringClass_ = global("java/lang/String");
  objectClass_ = global("java/lang/Object");
  methodClass_ = global("java/lang/reflect/Method");
  fieldClass_ = global("java/lang/reflect/Field");
  modifierClass_ = global("java/lang/reflect/Modifier");
  notFoundClass_ = global("java/lang/ClassNotFoundException");
  jclass constructorClass = global("java/lang/reflect/Constructor");

  struct BoxSpec {
    const char* name;
    const char* valueOf;
    const char* unboxName;
    const char* unbox;
  };
  constexpr BoxSpec kBoxes[] = {
      {"java/lang/Boolean", "(Z)Ljava/lang/Boolean;", "booleanValue", "()Z"},
      {"java/lang/Integer", "(I)Ljava/lang/Integer;", "intValue", "()I"},
      {"java/lang/Long", "(J)Ljava/lang/Long;", "longValue", "()J"},
      {"java/lang/Float", "(F)Ljava/lang/Float;", "floatValue", "()F"},
      {"java/lang/Double", "(D)Ljava/lang/Double;", "doubleValue", "()D"},
  };
  for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
    boxClasses_[i] = global(kBoxes[i].name);
    boxValueOf_[i] = staticMethod(boxClasses_[i], "valueOf", kBoxes[i].valueOf);
    unbox_[i] = method(boxClasses_[i], kBoxes[i].unboxName, kBoxes[i].unbox);
  }
  constexpr const char* kArrayDescriptors[] = {
      "[Z", "[B", "[I", "[J", "[F", "[D", "[Ljava/lang/String;", "[Ljava/lang/Object;"};
  for (std::size_t i = 0; i < std::size(kArrayDescriptors); ++i) {
    arrayClasses_[i] = global(kArrayDescriptors[i]);
  }

  forName_ = staticMethod(classClass_, "forName",
                          "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
  getName_ = method(classClass_, "getName", "()Ljava/lang/String;");
  getMethods_ = method(classClass_, "getMethods", "()[Ljava/lang/reflect/Method;");
  getDeclaredMethods_ = method(classClass_, "getDeclaredMethods", "()[Ljava/lang/reflect/Method;");
  getDeclaredConstructors_ =
      method(classClass_, "getDeclaredConstructors", "()[Ljava/lang/reflect/Constructor;");
  getSuperclass_ = method(classClass_, "getSuperclass", "()Ljava/lang/Class;");
  getField_ = method(classClass_, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  getDeclaredField_ =
      method(classClass_, "getDeclaredField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  getComponentType_ = method(classClass_, "getComponentType", "()Ljava/lang/Class;");
  methodName_ = method(methodClass_, "getName", "()Ljava/lang/String;");
  methodParams_ = method(methodClass_, "getParameterTypes", "()[Ljava/lang/Class;");
  methodReturn_ = method(methodClass_, "getReturnType", "()Ljava/lang/Class;");
  methodModifiers_ = method(methodClass_, "getModifiers", "()I");
  methodIsBridge_ = method(methodClass_, "isBridge", "()Z");
  ctorParams_ = method(constructorClass, "getParameterTypes", "()[Ljava/lang/Class;");
  fieldType_ = method(fieldClass_, "getType", "()Ljava/lang/Class;");
  fieldModifiers_ = method(fieldClass_, "getModifiers", "()I");
  isStatic_ = staticMethod(modifierClass_, "isStatic", "(I)Z");

  if (!classLoader) {
    // The loader that found the bridge's own helper here, on the constructing thread.
    jclass anchor = env->FindClass("com/quillmarsh/bridge/NativeProxy");
    if (!anchor) {
      env->ExceptionClear();
      throw MissingObjectError(
          "The Java class com.quillmarsh.bridge.NativeProxy is missing: put "
          "quillmarsh-bridge.jar on the app's class path");
    }
    jmethodID getLoader = method(classClass_, "getClassLoader", "()Ljava/lang/ClassLoader;");
    classLoader = env->CallObjectMethod(anchor, getLoader);
    Check(env);
  }
  loader_ = classLoader ? env->NewGlobalRef(classLoader) : nullptr;
  proxyClass_ = RequireClass(env, "com.quillmarsh.bridge.NativeProxy");
  proxyCreate_ = staticMethod(proxyClass_, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;");
}

Context::~Context() {
  try {
    EnvScope env(vm_);
    for (auto* global : globals_)
      env->DeleteGlobalRef(global);
    if (loader_) env->DeleteGlobalRef(loader_);
  } catch (...) {
    // The VM is gone; so are its references.
  }
}

jclass Context::Global(JNIEnv* env, jclass local) {
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  if (!global) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  globals_.push_back(global);
  return global;
}

std::string Context::ClassName(JNIEnv* env, jclass type) {
  auto name = static_cast<jstring>(env->CallObjectMethod(type, getName_));
  Check(env);
  auto text = ReadString(env, name).value_or(std::string());
  env->DeleteLocalRef(name);
  return text;
}

jclass Context::FindClass(JNIEnv* env, std::string_view name) {
  std::string dotted(name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  {
    std::lock_guard lock(mutex_);
    if (auto found = classes_.find(dotted); found != classes_.end()) return found->second;
  }
  LocalFrame frame(env, 8);
  jstring javaName = NewString(env, dotted);
  // Through the loader found on the main thread: a thread that native code attached would
  // otherwise see only the system's classes.
  jobject type = env->CallStaticObjectMethod(classClass_, forName_, javaName, JNI_TRUE, loader_);
  if (env->ExceptionCheck()) {
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (env->IsInstanceOf(thrown, notFoundClass_)) return nullptr;
    env->Throw(thrown);
    Check(env);
  }
  jclass global = Global(env, static_cast<jclass>(type));
  std::lock_guard lock(mutex_);
  return classes_.emplace(dotted, global).first->second;
}

jclass Context::RequireClass(JNIEnv* env, std::string_view name) {
  jclass type = FindClass(env, name);
  if (!type) {
    throw MissingObjectError("The Java class " + std::string(name) +
                             " is missing: put quillmarsh-bridge.jar on the app's class path");
  }
  return type;
}

TypeInfo Context::DescribeType(JNIEnv* env, jclass type) {
  TypeInfo info;
  info.name = ClassName(env, type);
  for (const auto& primitive : kPrimitives) {
    if (primitive.name == info.name) {
      info.kind = primitive.kind;
      return info;
    }
  }
  info.kind = Kind::Reference;
  {
    std::lock_guard lock(mutex_);
    if (auto found = classes_.find(info.name); found != classes_.end()) info.type = found->second;
  }
  if (!info.type) {
    info.type = Global(env, type);
    std::lock_guard lock(mutex_);
    classes_.emplace(info.name, info.type);
  }
  info.isString = info.name == "java.lang.String";
  info.isObject = info.name == "java.lang.Object";
  info.acceptsString = env->IsAssignableFrom(stringClass_, info.type);
  for (std::size_t i = 0; i < boxClasses_.size(); ++i) {
    info.acceptsBox[i] = env->IsAssignableFrom(boxClasses_[i], info.type);
  }
  for (const auto& array : kArrays) {
    if (array.name == info.name) info.arrayType = array.type;
  }
  if (info.name.starts_with("[L") || info.name.starts_with("[[")) {
    if (info.arrayType == JavaType::Void) info.arrayType = JavaType::ObjectArray;
    auto component = static_cast<jclass>(env->CallObjectMethod(info.type, getComponentType_));
    Check(env);
    info.component = Global(env, component);
    env->DeleteLocalRef(component);
  }
  return info;
}

void Context::AddExecutable(JNIEnv* env, jobject executable, bool isConstructor,
                            std::string_view name, std::size_t arity, bool isStatic,
                            const std::string& className, Candidates& out) {
  LocalFrame frame(env, 16);
  if (!isConstructor) {
    auto methodName = static_cast<jstring>(env->CallObjectMethod(executable, methodName_));
    Check(env);
    if (ReadString(env, methodName) != name) return;
    // Bridge methods repeat a generic method with erased types.
    const bool bridge = env->CallBooleanMethod(executable, methodIsBridge_);
    Check(env);
    if (bridge) return;
    const jint modifiers = env->CallIntMethod(executable, methodModifiers_);
    Check(env);
    const bool found = env->CallStaticBooleanMethod(modifierClass_, isStatic_, modifiers);
    Check(env);
    if (found != isStatic) return;
  }
  auto params = static_cast<jobjectArray>(
      env->CallObjectMethod(executable, isConstructor ? ctorParams_ : methodParams_));
  Check(env);
  const auto count = static_cast<std::size_t>(env->GetArrayLength(params));
  if (count != arity) return;
  Member member;
  member.method = env->FromReflectedMethod(executable);
  Check(env);
  for (const auto& known : out) {
    if (known.method == member.method) return;
  }
  member.isStatic = isStatic;
  member.describe = className + "." + std::string(isConstructor ? "<init>" : name) + "(";
  for (std::size_t i = 0; i < count; ++i) {
    auto param = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(i)));
    Check(env);
    member.params.push_back(DescribeType(env, param));
    env->DeleteLocalRef(param);
    member.describe += (i ? ", " : "") + member.params.back().name;
  }
  member.describe += ")";
  if (isConstructor) {
    member.result.kind = Kind::Void;
  } else {
    auto result = static_cast<jclass>(env->CallObjectMethod(executable, methodReturn_));
    Check(env);
    member.result = DescribeType(env, result);
  }
  out.push_back(std::move(member));
}

const Member& Context::ResolveMethod(JNIEnv* env, jclass type, const std::string& className,
                                     std::string_view name, bool isStatic,
                                     std::span<const JavaValue> args) {
  const auto key =
      className + (isStatic ? "::" : ".") + std::string(name) + "/" + std::to_string(args.size());
  const Candidates* candidates = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (auto found = members_.find(key); found != members_.end()) candidates = found->second.get();
  }
  if (!candidates) {
    auto built = std::make_unique<Candidates>();
    auto scan = [&](jobjectArray methods) {
      const jsize count = env->GetArrayLength(methods);
      for (jsize i = 0; i < count; ++i) {
        jobject method = env->GetObjectArrayElement(methods, i);
        Check(env);
        AddExecutable(env, method, false, name, args.size(), isStatic, className, *built);
        env->DeleteLocalRef(method);
      }
    };
    {
      LocalFrame frame(env, 16);
      auto methods = static_cast<jobjectArray>(env->CallObjectMethod(type, getMethods_));
      Check(env);
      scan(methods);
    }
    // Methods that are not public, along the class chain, when no public one has the name: the
    // walk is slow, and on Android it touches hidden members.
    jclass current = built->empty() ? static_cast<jclass>(env->NewLocalRef(type)) : nullptr;
    while (current) {
      env->PushLocalFrame(16);
      auto declared =
          static_cast<jobjectArray>(env->CallObjectMethod(current, getDeclaredMethods_));
      jobject next = nullptr;
      if (env->ExceptionCheck()) {
        // A class whose members refer to missing classes; its public methods were enough.
        env->ExceptionClear();
      } else {
        try {
          scan(declared);
        } catch (...) {
          env->PopLocalFrame(nullptr);
          env->DeleteLocalRef(current);
          throw;
        }
        next = env->CallObjectMethod(current, getSuperclass_);
        if (env->ExceptionCheck()) {
          env->ExceptionClear();
          next = nullptr;
        }
      }
      next = env->PopLocalFrame(next);
      env->DeleteLocalRef(current);
      current = static_cast<jclass>(next);
    }
    std::lock_guard lock(mutex_);
    candidates = members_.emplace(key, std::move(built)).first->second.get();
  }
  return Choose(env, *candidates, className + "." + std::string(name), args);
}

const Member& Context::ResolveConstructor(JNIEnv* env, jclass type, const std::string& className,
                                          std::span<const JavaValue> args) {
  const auto key = className + ".<init>/" + std::to_string(args.size());
  const Candidates* candidates = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (auto found = members_.find(key); found != members_.end()) candidates = found->second.get();
  }
  if (!candidates) {
    auto built = std::make_unique<Candidates>();
    {
      LocalFrame frame(env, 16);
      auto constructors =
          static_cast<jobjectArray>(env->CallObjectMethod(type, getDeclaredConstructors_));
      Check(env);
      const jsize count = env->GetArrayLength(constructors);
      for (jsize i = 0; i < count; ++i) {
        jobject constructor = env->GetObjectArrayElement(constructors, i);
        Check(env);
        AddExecutable(env, constructor, true, "<init>", args.size(), false, className, *built);
        env->DeleteLocalRef(constructor);
      }
    }
    std::lock_guard lock(mutex_);
    candidates = members_.emplace(key, std::move(built)).first->second.get();
  }
  return Choose(env, *candidates, className + ".<init>", args);
}

const Member& Context::Choose(JNIEnv* env, const Candidates& candidates, const std::string& what,
                              std::span<const JavaValue> args) {
  if (candidates.empty()) {
    throw JavaException("java.lang.NoSuchMethodError",
                        what + " with " + std::to_string(args.size()) + " arguments");
  }
  const Member* best = nullptr;
  int bestScore = 0;
  for (const auto& candidate : candidates) {
    int total = 0;
    for (std::size_t i = 0; i < args.size() && total >= 0; ++i) {
      const int score = Score(env, candidate.params[i], args[i]);
      total = score < 0 ? -1 : total + score;
    }
    if (total >= 0 && (!best || total < bestScore)) {
      best = &candidate;
      bestScore = total;
    }
  }
  if (!best) throw JavaException("java.lang.NoSuchMethodError", what + DescribeArgs(args));
  return *best;
}

const Member& Context::ResolveField(JNIEnv* env, jclass type, const std::string& className,
                                    std::string_view name, bool isStatic) {
  const auto key = className + "#" + std::string(name);
  {
    std::lock_guard lock(mutex_);
    if (auto found = members_.find(key); found != members_.end()) {
      const auto& field = found->second->front();
      if (field.isStatic != isStatic) {
        throw JavaException("java.lang.IncompatibleClassChangeError",
                            field.describe + (isStatic ? " is not static" : " is static"));
      }
      return field;
    }
  }
  LocalFrame frame(env, 16);
  jstring javaName = NewString(env, name);
  jobject field = env->CallObjectMethod(type, getField_, javaName);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    field = nullptr;
    // Fields that are not public, along the class chain.
    jclass current = type;
    while (current && !field) {
      field = env->CallObjectMethod(current, getDeclaredField_, javaName);
      if (env->ExceptionCheck()) {
        env->ExceptionClear();
        field = nullptr;
        current = static_cast<jclass>(env->CallObjectMethod(current, getSuperclass_));
        Check(env);
      }
    }
  }
  if (!field)
    throw JavaException("java.lang.NoSuchFieldError", className + "." + std::string(name));
  auto built = std::make_unique<Candidates>(1);
  auto& member = built->front();
  const jint modifiers = env->CallIntMethod(field, fieldModifiers_);
  Check(env);
  member.isStatic = env->CallStaticBooleanMethod(modifierClass_, isStatic_, modifiers);
  Check(env);
  member.field = env->FromReflectedField(field);
  auto fieldType = static_cast<jclass>(env->CallObjectMethod(field, fieldType_));
  Check(env);
  member.result = DescribeType(env, fieldType);
  member.describe = className + "." + std::string(name);
  const Member* stored = nullptr;
  {
    std::lock_guard lock(mutex_);
    stored = &members_.emplace(key, std::move(built)).first->second->front();
  }
  if (stored->isStatic != isStatic) {
    throw JavaException("java.lang.IncompatibleClassChangeError",
                        stored->describe + (isStatic ? " is not static" : " is static"));
  }
  return *stored;
}

int Context::Score(JNIEnv* env, const TypeInfo& type, const JavaValue& value) {
  const bool reference = type.kind == Kind::Reference;
  auto primitive = [&](Kind kind, Box box) {
    if (type.kind == kind) return 0;
    return reference && type.acceptsBox[static_cast<std::size_t>(box)] ? 2 : -1;
  };
  switch (value.Type()) {
    case JavaType::Void:
      return -1;
    case JavaType::Bool:
      return primitive(Kind::Boolean, Box::Boolean);
    case JavaType::Int:
      return primitive(Kind::Int, Box::Integer);
    case JavaType::Long:
      return primitive(Kind::Long, Box::Long);
    case JavaType::Float:
      return primitive(Kind::Float, Box::Float);
    case JavaType::Double:
      return primitive(Kind::Double, Box::Double);
    case JavaType::String:
      if (!reference || !type.acceptsString) return -1;
      return type.isString ? 0 : 1;
    case JavaType::Object: {
      if (!reference) return -1;
      const auto* object = std::get_if<JavaObject>(&value.Get());
      if (!*object) return type.isString ? 1 : 0;
      if (!env->IsInstanceOf(Unwrap(*object), type.type)) return -1;
      return type.isObject ? 1 : 0;
    }
    default:
      if (!reference) return -1;
      if (type.arrayType == value.Type()) return 0;
      if (value.Type() == JavaType::StringArray && type.arrayType == JavaType::ObjectArray &&
          env->IsAssignableFrom(arrayClasses_[ArrayIndex(JavaType::StringArray)], type.type)) {
        return 1;
      }
      return type.isObject ? 1 : -1;
  }
}

jobject Context::MakeBox(JNIEnv* env, jni::Box box, jvalue value) {
  const auto index = static_cast<std::size_t>(box);
  jobject boxed = env->CallStaticObjectMethodA(boxClasses_[index], boxValueOf_[index], &value);
  Check(env);
  return boxed;
}

jvalue Context::MakeArg(JNIEnv* env, const TypeInfo& type, const JavaValue& value) {
  jvalue raw{};
  switch (type.kind) {
    case Kind::Boolean:
      raw.z = value.As<bool>() ? JNI_TRUE : JNI_FALSE;
      return raw;
    case Kind::Int:
      raw.i = value.As<std::int32_t>();
      return raw;
    case Kind::Long:
      raw.j = value.As<std::int64_t>();
      return raw;
    case Kind::Float:
      raw.f = value.As<float>();
      return raw;
    case Kind::Double:
      raw.d = value.As<double>();
      return raw;
    case Kind::Reference:
      break;
    default:
      throw InvalidOperationError("No C++ value passes as a Java " + type.name);
  }
  jvalue inner{};
  switch (value.Type()) {
    case JavaType::Bool:
      inner.z = value.As<bool>() ? JNI_TRUE : JNI_FALSE;
      raw.l = MakeBox(env, Box::Boolean, inner);
      break;
    case JavaType::Int:
      inner.i = value.As<std::int32_t>();
      raw.l = MakeBox(env, Box::Integer, inner);
      break;
    case JavaType::Long:
      inner.j = value.As<std::int64_t>();
      raw.l = MakeBox(env, Box::Long, inner);
      break;
    case JavaType::Float:
      inner.f = value.As<float>();
      raw.l = MakeBox(env, Box::Float, inner);
      break;
    case JavaType::Double:
      inner.d = value.As<double>();
      raw.l = MakeBox(env, Box::Double, inner);
      break;
    case JavaType::String: {
      const auto text = value.As<JavaString>();
      raw.l = text ? NewString(env, *text) : nullptr;
      break;
    }
    case JavaType::Object:
      raw.l = Unwrap(value.As<JavaObject>());
      break;
    default:
      raw.l = NewArray(env, value, type.component);
      break;
  }
  return raw;
}

std::vector<jvalue> Context::MakeArgs(JNIEnv* env, const Member& member,
                                      std::span<const JavaValue> args) {
  std::vector<jvalue> raw;
  raw.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i)
    raw.push_back(MakeArg(env, member.params[i], args[i]));
  return raw;
}

jobject Context::NewArray(JNIEnv* env, const JavaValue& value, jclass component) {
  jobject made = std::visit(
      [&](const auto& held) -> jobject {
        using T = std::decay_t<decltype(held)>;
        const auto size = static_cast<jsize>([&] {
          if constexpr (requires { held.size(); }) {
            return held.size();
          } else {
            return std::size_t{0};
          }
        }());
        if constexpr (std::is_same_v<T, std::vector<bool>>) {
          const auto copy = Convert<bool, jboolean>(held);
          jbooleanArray array = env->NewBooleanArray(size);
          if (array) env->SetBooleanArrayRegion(array, 0, size, copy.data());
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          jbyteArray array = env->NewByteArray(size);
          if (array) {
            env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(held.data()));
          }
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          jintArray array = env->NewIntArray(size);
          if (array)
            env->SetIntArrayRegion(array, 0, size, reinterpret_cast<const jint*>(held.data()));
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          jlongArray array = env->NewLongArray(size);
          if (array) {
            env->SetLongArrayRegion(array, 0, size, reinterpret_cast<const jlong*>(held.data()));
          }
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          jfloatArray array = env->NewFloatArray(size);
          if (array) env->SetFloatArrayRegion(array, 0, size, held.data());
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          jdoubleArray array = env->NewDoubleArray(size);
          if (array) env->SetDoubleArrayRegion(array, 0, size, held.data());
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          jobjectArray array = env->NewObjectArray(size, stringClass_, nullptr);
          Check(env);
          for (jsize i = 0; i < size; ++i) {
            jstring text = NewString(env, held[static_cast<std::size_t>(i)]);
            env->SetObjectArrayElement(array, i, text);
            env->DeleteLocalRef(text);
            Check(env);
          }
          return array;
        } else if constexpr (std::is_same_v<T, std::vector<JavaObject>>) {
          jobjectArray array =
              env->NewObjectArray(size, component ? component : objectClass_, nullptr);
          Check(env);
          for (jsize i = 0; i < size; ++i) {
            env->SetObjectArrayElement(array, i, Unwrap(held[static_cast<std::size_t>(i)]));
            Check(env);
          }
          return array;
        } else {
          throw InvalidOperationError("Not a Java array: " + value.Describe());
        }
      },
      value.Get());
  Check(env);
  return made;
}

JavaValue Context::ReadArray(JNIEnv* env, jobject array, JavaType type) {
  if (!array) {
    // A null array reads as an empty one.
    switch (type) {
      case JavaType::BoolArray:
        return JavaValue(std::vector<bool>());
      case JavaType::ByteArray:
        return JavaValue(std::vector<std::uint8_t>());
      case JavaType::IntArray:
        return JavaValue(std::vector<std::int32_t>());
      case JavaType::LongArray:
        return JavaValue(std::vector<std::int64_t>());
      case JavaType::FloatArray:
        return JavaValue(std::vector<float>());
      case JavaType::DoubleArray:
        return JavaValue(std::vector<double>());
      case JavaType::StringArray:
        return JavaValue(std::vector<std::string>());
      default:
        return JavaValue(std::vector<JavaObject>());
    }
  }
  const jsize size = env->GetArrayLength(static_cast<jarray>(array));
  const auto count = static_cast<std::size_t>(size);
  JavaValue result;
  switch (type) {
    case JavaType::BoolArray: {
      std::vector<jboolean> raw(count);
      env->GetBooleanArrayRegion(static_cast<jbooleanArray>(array), 0, size, raw.data());
      result = JavaValue(std::vector<bool>(raw.begin(), raw.end()));
      break;
    }
    case JavaType::ByteArray: {
      std::vector<std::uint8_t> raw(count);
      env->GetByteArrayRegion(static_cast<jbyteArray>(array), 0, size,
                              reinterpret_cast<jbyte*>(raw.data()));
      result = JavaValue(std::move(raw));
      break;
    }
    case JavaType::IntArray: {
      std::vector<std::int32_t> raw(count);
      env->GetIntArrayRegion(static_cast<jintArray>(array), 0, size,
                             reinterpret_cast<jint*>(raw.data()));
      result = JavaValue(std::move(raw));
      break;
    }
    case JavaType::LongArray: {
      std::vector<std::int64_t> raw(count);
      env->GetLongArrayRegion(static_cast<jlongArray>(array), 0, size,
                              reinterpret_cast<jlong*>(raw.data()));
      result = JavaValue(std::move(raw));
      break;
    }
    case JavaType::FloatArray: {
      std::vector<float> raw(count);
      env->GetFloatArrayRegion(static_cast<jfloatArray>(array), 0, size, raw.data());
      result = JavaValue(std::move(raw));
      break;
    }
    case JavaType::DoubleArray: {
      std::vector<double> raw(count);
      env->GetDoubleArrayRegion(static_cast<jdoubleArray>(array), 0, size, raw.data());
      result = JavaValue(std::move(raw));
      break;
    }
    case JavaType::StringArray: {
      std::vector<std::string> texts;
      texts.reserve(count);
      for (jsize i = 0; i < size; ++i) {
        auto text =
            static_cast<jstring>(env->GetObjectArrayElement(static_cast<jobjectArray>(array), i));
        Check(env);
        // Null elements read as empty: the C++ side has no null in a string list.
        texts.push_back(ReadString(env, text).value_or(std::string()));
        env->DeleteLocalRef(text);
      }
      result = JavaValue(std::move(texts));
      break;
    }
    default: {
      std::vector<JavaObject> objects;
      objects.reserve(count);
      for (jsize i = 0; i < size; ++i) {
        jobject element = env->GetObjectArrayElement(static_cast<jobjectArray>(array), i);
        Check(env);
        objects.push_back(Wrap(env, element));
        env->DeleteLocalRef(element);
      }
      result = JavaValue(std::move(objects));
      break;
    }
  }
  Check(env);
  return result;
}

JavaValue Context::ToValue(JNIEnv* env, const TypeInfo& type, jvalue raw, JavaType wanted,
                           const std::string& describe) {
  auto mismatch = [&]() -> JavaValue {
    throw InvalidOperationError("Java " + describe + " gives " + type.name + ", not " +
                                std::string(JavaTypeName(wanted)));
  };
  auto unbox = [&](Box box) -> std::optional<jvalue> {
    const auto index = static_cast<std::size_t>(box);
    if (type.kind != Kind::Reference || !raw.l || !env->IsInstanceOf(raw.l, boxClasses_[index])) {
      return std::nullopt;
    }
    jvalue value{};
    switch (box) {
      case Box::Boolean:
        value.z = env->CallBooleanMethod(raw.l, unbox_[index]);
        break;
      case Box::Integer:
        value.i = env->CallIntMethod(raw.l, unbox_[index]);
        break;
      case Box::Long:
        value.j = env->CallLongMethod(raw.l, unbox_[index]);
        break;
      case Box::Float:
        value.f = env->CallFloatMethod(raw.l, unbox_[index]);
        break;
      case Box::Double:
        value.d = env->CallDoubleMethod(raw.l, unbox_[index]);
        break;
    }
    Check(env);
    return value;
  };
  switch (wanted) {
    case JavaType::Void:
      return JavaValue();
    case JavaType::Bool:
      if (type.kind == Kind::Boolean) return JavaValue(raw.z != JNI_FALSE);
      if (auto value = unbox(Box::Boolean)) return JavaValue(value->z != JNI_FALSE);
      return mismatch();
    case JavaType::Int:
      switch (type.kind) {
        case Kind::Int:
          return JavaValue(std::int32_t{raw.i});
        case Kind::Short:
          return JavaValue(std::int32_t{raw.s});
        case Kind::Byte:
          return JavaValue(std::int32_t{raw.b});
        case Kind::Char:
          return JavaValue(std::int32_t{raw.c});
        default:
          break;
      }
      if (auto value = unbox(Box::Integer)) return JavaValue(std::int32_t{value->i});
      return mismatch();
    case JavaType::Long:
      if (type.kind == Kind::Long) return JavaValue(std::int64_t{raw.j});
      if (type.kind == Kind::Int) return JavaValue(std::int64_t{raw.i});
      if (auto value = unbox(Box::Long)) return JavaValue(std::int64_t{value->j});
      return mismatch();
    case JavaType::Float:
      if (type.kind == Kind::Float) return JavaValue(raw.f);
      if (auto value = unbox(Box::Float)) return JavaValue(value->f);
      return mismatch();
    case JavaType::Double:
      if (type.kind == Kind::Double) return JavaValue(raw.d);
      if (type.kind == Kind::Float) return JavaValue(double{raw.f});
      if (auto value = unbox(Box::Double)) return JavaValue(value->d);
      return mismatch();
    case JavaType::String:
      if (type.kind != Kind::Reference) return mismatch();
      if (!raw.l) return JavaValue(JavaString());
      if (!env->IsInstanceOf(raw.l, stringClass_)) return mismatch();
      return JavaValue(ReadString(env, static_cast<jstring>(raw.l)));
    case JavaType::Object:
      if (type.kind != Kind::Reference) return mismatch();
      return JavaValue(Wrap(env, raw.l));
    default:
      if (type.kind != Kind::Reference) return mismatch();
      if (raw.l && !env->IsInstanceOf(raw.l, arrayClasses_[ArrayIndex(wanted)])) return mismatch();
      return ReadArray(env, raw.l, wanted);
  }
}

JavaValue Context::FromObject(JNIEnv* env, jobject object) {
  if (!object) return JavaValue(JavaObject());
  if (env->IsInstanceOf(object, stringClass_)) {
    return JavaValue(ReadString(env, static_cast<jstring>(object)));
  }
  TypeInfo boxed;
  boxed.name = "java.lang.Object";
  jvalue raw{};
  raw.l = object;
  constexpr JavaType kBoxTypes[] = {JavaType::Bool, JavaType::Int, JavaType::Long, JavaType::Float,
                                    JavaType::Double};
  for (std::size_t i = 0; i < boxClasses_.size(); ++i) {
    if (env->IsInstanceOf(object, boxClasses_[i]))
      return ToValue(env, boxed, raw, kBoxTypes[i], boxed.name);
  }
  return JavaValue(Wrap(env, object));
}

jobject Context::ToObject(JNIEnv* env, const JavaValue& value) {
  TypeInfo anything;
  anything.name = "java.lang.Object";
  anything.acceptsString = true;
  anything.acceptsBox.fill(true);
  switch (value.Type()) {
    case JavaType::Void:
      return nullptr;
    case JavaType::Object: {
      auto* raw = Unwrap(value.As<JavaObject>());
      return raw ? env->NewLocalRef(raw) : nullptr;
    }
    default:
      if (IsArray(value.Type())) return NewArray(env, value, nullptr);
      return MakeArg(env, anything, value).l;
  }
}

JavaObject Context::Wrap(JNIEnv* env, jobject local) {
  if (!local) return JavaObject();
  jobject global = env->NewGlobalRef(local);
  if (!global) throw std::bad_alloc();
  return JavaObject(std::make_shared<GlobalRef>(shared_from_this(), global));
}

}  // namespace qm::java::jni
