#pragma once

// Small JNI helpers of the JNI bridge: the calling thread's environment, local frames, strings and
// exceptions. Internal to platform/java.

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace qm::java::jni {

// The calling thread's environment. A thread that is not attached is attached for the scope's
// life and detached after, so a call from any thread works and leaves no thread attached that
// was not.
class EnvScope {
 public:
  explicit EnvScope(JavaVM* vm);
  ~EnvScope();
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

  JNIEnv* operator->() const { return env_; }
  JNIEnv* Get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

// Attaches the calling thread; answers the VM's status.
jint AttachThread(JavaVM* vm, JNIEnv** env);

// Every local reference made inside the frame is freed when it ends, so no number of calls can
// fill the local-reference table.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity = 32);
  ~LocalFrame();
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// When a Java exception is pending: clears it and throws it as `JavaException`.
void ThrowIfPending(JNIEnv* env);

// UTF-16 both ways; a null jstring reads as none.
jstring NewString(JNIEnv* env, std::string_view text);
std::optional<std::string> ReadString(JNIEnv* env, jstring text);

}  // namespace qm::java::jni
