// The smallest host as a phone runs it: the app's Java side loads this library and calls the
// native methods of `com.quillmarsh.minimal.MinimalHostMain` on its game-loop thread. The VM
// comes from the `JNIEnv` of the call that starts the app; nothing keeps it in a global.

#include <jni.h>

#include <exception>
#include <optional>
#include <string>

#include "examples/minimal_host/minimal_host.h"
#include "platform/base/console.h"

namespace {

std::string Utf(JNIEnv* env, jstring text) {
  if (!text) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string copy = chars ? chars : "";
  env->ReleaseStringUTFChars(text, chars);
  return copy;
}

void ThrowToJava(JNIEnv* env, const char* message) {
  env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), message);
}

minimal::MinimalHost* HostOf(jlong handle) {
  return reinterpret_cast<minimal::MinimalHost*>(handle);
}

}  // namespace

extern "C" {

// Makes the app and starts it; the calling thread becomes its main thread. Answers the host's
// handle, or throws IllegalStateException with the reason.
JNIEXPORT jlong JNICALL Java_com_quillmarsh_minimal_MinimalHostMain_nativeStart(
    JNIEnv* env, jclass, jstring deviceFolder, jstring resources, jstring settingsJson) {
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) {
    ThrowToJava(env, "no Java VM");
    return 0;
  }
  try {
    auto settings = qm::Settings::FromJson(Utf(env, settingsJson), "the app's settings");
    return reinterpret_cast<jlong>(
        new minimal::MinimalHost(vm, Utf(env, deviceFolder), Utf(env, resources), settings));
  } catch (const std::exception& error) {
    ThrowToJava(env, error.what());
    return 0;
  }
}

// One frame; false once the app asks to quit.
JNIEXPORT jboolean JNICALL Java_com_quillmarsh_minimal_MinimalHostMain_nativeFrame(JNIEnv*, jclass,
                                                                                   jlong host) {
  HostOf(host)->Frame();
  return HostOf(host)->QuitRequested() ? JNI_FALSE : JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_quillmarsh_minimal_MinimalHostMain_nativeStop(JNIEnv*, jclass,
                                                                              jlong host) {
  delete HostOf(host);
}

}  // extern "C"
