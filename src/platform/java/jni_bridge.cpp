#include "platform/java/jni_bridge.h"

#include <exception>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/java/jni_context.h"
#include "platform/java/jni_env.h"
#include "platform/java/utf16.h"

namespace qm::java {

namespace {

using jni::Kind;

constexpr const char* kMessagesClass = "com.quillmarsh.bridge.EngineMessages";

// What a Java proxy's `long` handle points at; deleted when Java collects the proxy.
struct ProxyEntry {
  std::shared_ptr<jni::Context> context;
  std::shared_ptr<ProxyLink> link;
  std::string interfaceName;
};

// Makes and throws a `type` with `message`, passed as a Java string: `ThrowNew` reads modified
// UTF-8, so a character outside the basic plane would arrive garbled and a NUL would cut the
// message. False, with nothing pending, when the class cannot be made with a message.
bool ThrowWithMessage(JNIEnv* env, jclass type, const std::string& message) {
  const auto units = Utf8ToUtf16(message);
  jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                static_cast<jsize>(units.size()));
  jmethodID make = text ? env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V") : nullptr;
  jobject thrown = make ? env->NewObject(type, make, text) : nullptr;
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (text) env->DeleteLocalRef(text);
  const bool threw = thrown && env->Throw(static_cast<jthrowable>(thrown)) == 0;
  if (thrown) env->DeleteLocalRef(thrown);
  return threw;
}

// Raises a C++ failure as a Java exception: a `JavaException` as its own class when Java has it.
void ThrowToJava(JNIEnv* env, const std::string& className, const std::string& message) {
  std::string slashed = className;
  for (auto& c : slashed)
    c = c == '.' ? '/' : c;
  jclass type = className.empty() ? nullptr : env->FindClass(slashed.c_str());
  jclass throwable = env->FindClass("java/lang/Throwable");
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (!type || !throwable || !env->IsAssignableFrom(type, throwable)) {
    type = env->FindClass("java/lang/RuntimeException");
  }
  if (!ThrowWithMessage(env, type, message)) {
    ThrowWithMessage(env, env->FindClass("java/lang/RuntimeException"), message);
  }
}

jobject JNICALL InvokeNative(JNIEnv* env, jclass, jlong handle, jstring method, jobjectArray args) {
  auto* entry = reinterpret_cast<ProxyEntry*>(handle);
  if (env->PushLocalFrame(32) != 0) return nullptr;
  jobject result = nullptr;
  std::string name;
  try {
    name = jni::ReadString(env, method).value_or(std::string());
    std::vector<JavaValue> values;
    const jsize count = args ? env->GetArrayLength(args) : 0;
    values.reserve(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
      jobject arg = env->GetObjectArrayElement(args, i);
      values.push_back(entry->context->FromObject(env, arg));
      env->DeleteLocalRef(arg);
    }
    result = entry->context->ToObject(env, entry->link->Invoke(name, values));
  } catch (const JavaException& error) {
    ThrowToJava(env, error.ClassName(), error.Message());
  } catch (...) {
    const auto error = std::current_exception();
    Log::Exception(error, "Java proxy " + entry->interfaceName + "." + name + " failed: ");
    ThrowToJava(env, "java.lang.RuntimeException", DescribeException(error));
  }
  return env->PopLocalFrame(result);
}

void JNICALL ReleaseNative(JNIEnv*, jclass, jlong handle) {
  delete reinterpret_cast<ProxyEntry*>(handle);
}

void JNICALL SendNative(JNIEnv* env, jclass, jlong inbox, jstring objectPath, jstring method,
                        jstring message) {
  try {
    EngineMessage sent{jni::ReadString(env, objectPath).value_or(std::string()),
                       jni::ReadString(env, method).value_or(std::string()),
                       jni::ReadString(env, message)};
    reinterpret_cast<EngineMessageInbox*>(inbox)->Post(std::move(sent));
  } catch (...) {
    ThrowToJava(env, "java.lang.RuntimeException", DescribeException(std::current_exception()));
  }
}

void Register(JNIEnv* env, jclass type, std::span<const JNINativeMethod> methods) {
  env->RegisterNatives(type, methods.data(), static_cast<jint>(methods.size()));
  jni::ThrowIfPending(env);
}

char* Text(const char* text) {
  return const_cast<char*>(text);
}

jvalue CallMember(JNIEnv* env, const jni::Member& member, jobject object, jclass type,
                  const jvalue* args) {
  jvalue out{};
  const bool isStatic = object == nullptr;
  const jmethodID id = member.method;
  switch (member.result.kind) {
    case Kind::Void:
      isStatic ? env->CallStaticVoidMethodA(type, id, args)
               : env->CallVoidMethodA(object, id, args);
      break;
    case Kind::Boolean:
      out.z = isStatic ? env->CallStaticBooleanMethodA(type, id, args)
                       : env->CallBooleanMethodA(object, id, args);
      break;
    case Kind::Byte:
      out.b = isStatic ? env->CallStaticByteMethodA(type, id, args)
                       : env->CallByteMethodA(object, id, args);
      break;
    case Kind::Char:
      out.c = isStatic ? env->CallStaticCharMethodA(type, id, args)
                       : env->CallCharMethodA(object, id, args);
      break;
    case Kind::Short:
      out.s = isStatic ? env->CallStaticShortMethodA(type, id, args)
                       : env->CallShortMethodA(object, id, args);
      break;
    case Kind::Int:
      out.i = isStatic ? env->CallStaticIntMethodA(type, id, args)
                       : env->CallIntMethodA(object, id, args);
      break;
    case Kind::Long:
      out.j = isStatic ? env->CallStaticLongMethodA(type, id, args)
                       : env->CallLongMethodA(object, id, args);
      break;
    case Kind::Float:
      out.f = isStatic ? env->CallStaticFloatMethodA(type, id, args)
                       : env->CallFloatMethodA(object, id, args);
      break;
    case Kind::Double:
      out.d = isStatic ? env->CallStaticDoubleMethodA(type, id, args)
                       : env->CallDoubleMethodA(object, id, args);
      break;
    case Kind::Reference:
      out.l = isStatic ? env->CallStaticObjectMethodA(type, id, args)
                       : env->CallObjectMethodA(object, id, args);
      break;
  }
  jni::ThrowIfPending(env);
  return out;
}

jvalue GetMember(JNIEnv* env, const jni::Member& member, jobject object, jclass type) {
  jvalue out{};
  const bool isStatic = object == nullptr;
  const jfieldID id = member.field;
  switch (member.result.kind) {
    case Kind::Boolean:
      out.z = isStatic ? env->GetStaticBooleanField(type, id) : env->GetBooleanField(object, id);
      break;
    case Kind::Byte:
      out.b = isStatic ? env->GetStaticByteField(type, id) : env->GetByteField(object, id);
      break;
    case Kind::Char:
      out.c = isStatic ? env->GetStaticCharField(type, id) : env->GetCharField(object, id);
      break;
    case Kind::Short:
      out.s = isStatic ? env->GetStaticShortField(type, id) : env->GetShortField(object, id);
      break;
    case Kind::Int:
      out.i = isStatic ? env->GetStaticIntField(type, id) : env->GetIntField(object, id);
      break;
    case Kind::Long:
      out.j = isStatic ? env->GetStaticLongField(type, id) : env->GetLongField(object, id);
      break;
    case Kind::Float:
      out.f = isStatic ? env->GetStaticFloatField(type, id) : env->GetFloatField(object, id);
      break;
    case Kind::Double:
      out.d = isStatic ? env->GetStaticDoubleField(type, id) : env->GetDoubleField(object, id);
      break;
    case Kind::Reference:
    case Kind::Void:
      out.l = isStatic ? env->GetStaticObjectField(type, id) : env->GetObjectField(object, id);
      break;
  }
  jni::ThrowIfPending(env);
  return out;
}

void SetMember(JNIEnv* env, const jni::Member& member, jobject object, jclass type, jvalue value) {
  const bool isStatic = object == nullptr;
  const jfieldID id = member.field;
  switch (member.result.kind) {
    case Kind::Boolean:
      isStatic ? env->SetStaticBooleanField(type, id, value.z)
               : env->SetBooleanField(object, id, value.z);
      break;
    case Kind::Int:
      isStatic ? env->SetStaticIntField(type, id, value.i) : env->SetIntField(object, id, value.i);
      break;
    case Kind::Long:
      isStatic ? env->SetStaticLongField(type, id, value.j)
               : env->SetLongField(object, id, value.j);
      break;
    case Kind::Float:
      isStatic ? env->SetStaticFloatField(type, id, value.f)
               : env->SetFloatField(object, id, value.f);
      break;
    case Kind::Double:
      isStatic ? env->SetStaticDoubleField(type, id, value.d)
               : env->SetDoubleField(object, id, value.d);
      break;
    case Kind::Reference:
      isStatic ? env->SetStaticObjectField(type, id, value.l)
               : env->SetObjectField(object, id, value.l);
      break;
    default:
      throw InvalidOperationError("Java field " + member.describe + " of type " +
                                  member.result.name + " cannot be set from C++");
  }
  jni::ThrowIfPending(env);
}

}  // namespace

JniBridge::JniBridge(JavaVM* vm, Options options) : vm_(vm), options_(std::move(options)) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 16);
  context_ = std::make_shared<jni::Context>(vm_, env.Get(), options_.classLoader);
  jclass proxy = context_->ProxyClass();
  jclass messages = context_->RequireClass(env.Get(), kMessagesClass);
  const JNINativeMethod proxyNatives[] = {
      {Text("invokeNative"), Text("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
       reinterpret_cast<void*>(&InvokeNative)},
      {Text("releaseNative"), Text("(J)V"), reinterpret_cast<void*>(&ReleaseNative)},
  };
  const JNINativeMethod messageNatives[] = {
      {Text("sendNative"), Text("(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&SendNative)},
  };
  Register(env.Get(), proxy, proxyNatives);
  Register(env.Get(), messages, messageNatives);
  messages_ = static_cast<jclass>(env->NewGlobalRef(messages));
  jmethodID attach = env->GetStaticMethodID(messages_, "attach", "(J)V");
  jni::ThrowIfPending(env.Get());
  env->CallStaticVoidMethod(messages_, attach, reinterpret_cast<jlong>(&Messages()));
  jni::ThrowIfPending(env.Get());
}

JniBridge::~JniBridge() {
  try {
    jni::EnvScope env(vm_);
    // Waits for a send in progress, so none reaches the inbox after it is gone.
    jmethodID detach = env->GetStaticMethodID(messages_, "detach", "(J)V");
    if (detach) env->CallStaticVoidMethod(messages_, detach, reinterpret_cast<jlong>(&Messages()));
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteGlobalRef(messages_);
  } catch (...) {
    // The VM is gone: nothing can send any more.
  }
}

JavaClass JniBridge::TryFindClass(std::string_view name) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 16);
  jclass type = context_->FindClass(env.Get(), name);
  if (!type) return JavaClass();
  std::string dotted(name);
  for (auto& c : dotted)
    c = c == '/' ? '.' : c;
  return JavaClass(context_->Wrap(env.Get(), type), std::move(dotted));
}

JavaClass JniBridge::ClassOf(const JavaObject& object) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 16);
  jobject raw = jni::Unwrap(object);
  if (!raw) throw MissingObjectError("The class of a null Java object");
  jclass type = env->GetObjectClass(raw);
  auto name = context_->ClassName(env.Get(), type);
  return JavaClass(context_->Wrap(env.Get(), type), std::move(name));
}

JavaObject JniBridge::NewObject(const JavaClass& type, std::span<const JavaValue> args) {
  if (!type) throw MissingObjectError("Cannot construct an object of a null Java class");
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 64);
  auto raw = static_cast<jclass>(jni::Unwrap(type.Object()));
  const auto& member = context_->ResolveConstructor(env.Get(), raw, type.Name(), args);
  const auto values = context_->MakeArgs(env.Get(), member, args);
  jobject made = env->NewObjectA(raw, member.method, values.data());
  jni::ThrowIfPending(env.Get());
  return context_->Wrap(env.Get(), made);
}

JavaValue JniBridge::Invoke(const JavaObject& target, std::string_view method, JavaType result,
                            std::span<const JavaValue> args) {
  return Call(&target, nullptr, method, result, args);
}

JavaValue JniBridge::InvokeStatic(const JavaClass& type, std::string_view method, JavaType result,
                                  std::span<const JavaValue> args) {
  return Call(nullptr, &type, method, result, args);
}

JavaValue JniBridge::Call(const JavaObject* target, const JavaClass* type, std::string_view method,
                          JavaType result, std::span<const JavaValue> args) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 64);
  jobject object = nullptr;
  jclass raw = nullptr;
  std::string className;
  if (target) {
    object = jni::Unwrap(*target);
    if (!object) throw MissingObjectError("Java call of " + std::string(method) + " on null");
    raw = env->GetObjectClass(object);
    className = context_->ClassName(env.Get(), raw);
  } else {
    if (!*type)
      throw MissingObjectError("Java call of " + std::string(method) + " on a null class");
    raw = static_cast<jclass>(jni::Unwrap(type->Object()));
    className = type->Name();
  }
  const auto& member =
      context_->ResolveMethod(env.Get(), raw, className, method, target == nullptr, args);
  const auto values = context_->MakeArgs(env.Get(), member, args);
  const jvalue out = CallMember(env.Get(), member, object, raw, values.data());
  return context_->ToValue(env.Get(), member.result, out, result, member.describe);
}

JavaValue JniBridge::Field(const JavaObject* target, const JavaClass* type, std::string_view name,
                           const JavaValue* value, JavaType wanted) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 32);
  jobject object = nullptr;
  jclass raw = nullptr;
  std::string className;
  if (target) {
    object = jni::Unwrap(*target);
    if (!object) throw MissingObjectError("Java field " + std::string(name) + " of null");
    raw = env->GetObjectClass(object);
    className = context_->ClassName(env.Get(), raw);
  } else {
    if (!*type) throw MissingObjectError("Java field " + std::string(name) + " of a null class");
    raw = static_cast<jclass>(jni::Unwrap(type->Object()));
    className = type->Name();
  }
  const auto& member = context_->ResolveField(env.Get(), raw, className, name, target == nullptr);
  if (value) {
    if (context_->Score(env.Get(), member.result, *value) < 0) {
      throw InvalidOperationError("Java field " + member.describe + " is " + member.result.name +
                                  ", not " + std::string(JavaTypeName(value->Type())));
    }
    SetMember(env.Get(), member, object, raw, context_->MakeArg(env.Get(), member.result, *value));
    return JavaValue();
  }
  const jvalue out = GetMember(env.Get(), member, object, raw);
  return context_->ToValue(env.Get(), member.result, out, wanted, member.describe);
}

JavaValue JniBridge::GetField(const JavaObject& target, std::string_view name, JavaType type) {
  return Field(&target, nullptr, name, nullptr, type);
}

void JniBridge::SetField(const JavaObject& target, std::string_view name, const JavaValue& value) {
  Field(&target, nullptr, name, &value, JavaType::Void);
}

JavaValue JniBridge::GetStaticField(const JavaClass& type, std::string_view name,
                                    JavaType fieldType) {
  return Field(nullptr, &type, name, nullptr, fieldType);
}

void JniBridge::SetStaticField(const JavaClass& type, std::string_view name,
                               const JavaValue& value) {
  Field(nullptr, &type, name, &value, JavaType::Void);
}

bool JniBridge::IsSameObject(const JavaObject& first, const JavaObject& second) {
  jni::EnvScope env(vm_);
  return env->IsSameObject(jni::Unwrap(first), jni::Unwrap(second));
}

JavaObject JniBridge::CurrentActivity() {
  auto player = TryFindClass(options_.playerClass);
  if (!player) throw MissingObjectError("The player class " + options_.playerClass + " is missing");
  return GetStatic<JavaObject>(player, options_.activityField);
}

int JniBridge::AttachCurrentThread() {
  JNIEnv* env = nullptr;
  return jni::AttachThread(vm_, &env);
}

int JniBridge::DetachCurrentThread() {
  return vm_->DetachCurrentThread();
}

bool JniBridge::IsCurrentThreadAttached() {
  void* env = nullptr;
  return vm_->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK;
}

JavaObject JniBridge::NewProxyObject(std::string_view interfaceName,
                                     std::shared_ptr<ProxyLink> link) {
  jni::EnvScope env(vm_);
  jni::LocalFrame frame(env.Get(), 16);
  jclass type = context_->FindClass(env.Get(), interfaceName);
  if (!type) throw JavaException("java.lang.ClassNotFoundException", std::string(interfaceName));
  auto* entry = new ProxyEntry{context_, std::move(link), std::string(interfaceName)};
  // From here on Java owns the entry: NativeProxy releases it, also when creation fails.
  jobject proxy = env->CallStaticObjectMethod(context_->ProxyClass(), context_->ProxyCreate(), type,
                                              reinterpret_cast<jlong>(entry));
  jni::ThrowIfPending(env.Get());
  return context_->Wrap(env.Get(), proxy);
}

}  // namespace qm::java
