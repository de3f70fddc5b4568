#pragma once

// The Java bridge over JNI, for a real VM. The library is handed the VM (`JavaVM*`); it links none.
//
// The app's classes include the bridge's own helpers (the Java sources beside this file, built
// into "quillmarsh-bridge.jar"). Classes are found through one class loader from every thread:
// the one given in the options, or else the one that finds the helpers on the constructing
// thread, so then make the bridge on a thread that sees the app's classes (the main thread, or a
// native method that Java called). After that any thread may call it; see `JavaBridge`.

#include <jni.h>

#include <memory>
#include <string>

#include "platform/java/java_bridge.h"

namespace qm::java {

namespace jni {
class Context;
}

class JniBridge final : public JavaBridge {
 public:
  struct Options {
    // The engine's Java player class, whose static field holds the current activity.
    std::string playerClass = "com.quillmarsh.player.QuillmarshPlayer";
    std::string activityField = "currentActivity";
    // The app's class loader (a local or global reference; the bridge keeps its own), or null.
    jobject classLoader = nullptr;
  };

  // Throws `MissingObjectError` when the helper classes are not on the class path.
  JniBridge(JavaVM* vm, Options options);
  explicit JniBridge(JavaVM* vm) : JniBridge(vm, Options()) {}
  ~JniBridge() override;

  JavaClass TryFindClass(std::string_view name) override;
  JavaClass ClassOf(const JavaObject& object) override;
  JavaObject NewObject(const JavaClass& type, std::span<const JavaValue> args) override;
  JavaValue Invoke(const JavaObject& target, std::string_view method, JavaType result,
                   std::span<const JavaValue> args) override;
  JavaValue InvokeStatic(const JavaClass& type, std::string_view method, JavaType result,
                         std::span<const JavaValue> args) override;
  JavaValue GetField(const JavaObject& target, std::string_view name, JavaType type) override;
  void SetField(const JavaObject& target, std::string_view name, const JavaValue& value) override;
  JavaValue GetStaticField(const JavaClass& type, std::string_view name,
                           JavaType fieldType) override;
  void SetStaticField(const JavaClass& type, std::string_view name,
                      const JavaValue& value) override;
  bool IsSameObject(const JavaObject& first, const JavaObject& second) override;
  JavaObject CurrentActivity() override;
  int AttachCurrentThread() override;
  int DetachCurrentThread() override;
  bool IsCurrentThreadAttached() override;

 protected:
  JavaObject NewProxyObject(std::string_view interfaceName,
                            std::shared_ptr<ProxyLink> link) override;

 private:
  JavaValue Call(const JavaObject* target, const JavaClass* type, std::string_view method,
                 JavaType result, std::span<const JavaValue> args);
  JavaValue Field(const JavaObject* target, const JavaClass* type, std::string_view name,
                  const JavaValue* value, JavaType wanted);

  JavaVM* vm_;
  Options options_;
  std::shared_ptr<jni::Context> context_;
  jclass messages_ = nullptr;  // global
};

}  // namespace qm::java
