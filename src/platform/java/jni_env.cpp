#include "platform/java/jni_env.h"

#include <string>

#include "platform/base/errors.h"
#include "platform/java/java_exception.h"
#include "platform/java/utf16.h"

namespace qm::java::jni {

namespace {

// The NDK's jni.h takes JNIEnv** where the JDK's takes void**.
template <class Vm>
jint AttachWith(Vm* vm, JNIEnv** env) {
  if constexpr (requires { vm->AttachCurrentThread(env, nullptr); }) {
    return vm->AttachCurrentThread(env, nullptr);
  } else {
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
  }
}

// Java's name for a Java throwable's class, with no exception left pending.
std::string ClassNameOf(JNIEnv* env, jobject object) {
  jclass type = env->GetObjectClass(object);
  jclass classClass = env->GetObjectClass(type);
  jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  auto name = static_cast<jstring>(env->CallObjectMethod(type, getName));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return "java.lang.Throwable";
  }
  auto text = ReadString(env, name).value_or("java.lang.Throwable");
  env->DeleteLocalRef(name);
  env->DeleteLocalRef(classClass);
  env->DeleteLocalRef(type);
  return text;
}

}  // namespace

jint AttachThread(JavaVM* vm, JNIEnv** env) {
  return AttachWith(vm, env);
}

EnvScope::EnvScope(JavaVM* vm) : vm_(vm) {
  if (!vm_) throw InvalidOperationError("The Java bridge has no VM");
  const jint status = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
  if (status == JNI_OK) return;
  if (status != JNI_EDETACHED || AttachThread(vm_, &env_) != JNI_OK || !env_) {
    throw InvalidOperationError("Could not attach the thread to the Java VM (status " +
                                std::to_string(status) + ")");
  }
  attached_ = true;
}

EnvScope::~EnvScope() {
  if (attached_) vm_->DetachCurrentThread();
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
  if (env_->PushLocalFrame(capacity) != 0) {
    env_->ExceptionClear();
    throw std::bad_alloc();
  }
}

LocalFrame::~LocalFrame() {
  env_->PopLocalFrame(nullptr);
}

void ThrowIfPending(JNIEnv* env) {
  if (!env->ExceptionCheck()) return;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  const auto className = ClassNameOf(env, thrown);
  std::optional<std::string> message;
  jclass throwable = env->FindClass("java/lang/Throwable");
  jmethodID getMessage = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
  auto text = static_cast<jstring>(env->CallObjectMethod(thrown, getMessage));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
  } else {
    message = ReadString(env, text);
  }
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(throwable);
  env->DeleteLocalRef(thrown);
  throw JavaException(className, std::move(message));
}

jstring NewString(JNIEnv* env, std::string_view text) {
  const auto units = Utf8ToUtf16(text);
  auto made = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                             static_cast<jsize>(units.size()));
  ThrowIfPending(env);
  return made;
}

std::optional<std::string> ReadString(JNIEnv* env, jstring text) {
  if (!text) return std::nullopt;
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  ThrowIfPending(env);
  return Utf16ToUtf8(units);
}

}  // namespace qm::java::jni
