#pragma once

// The port through which the runtime reaches the Java side of the app: class lookup, object
// construction, instance and static calls, fields, interface proxies, the current activity, the
// UI thread, thread attachment, and the engine messages that Java sends back.
//
// The embedder supplies one (`Runtime::Set<JavaBridge>`): `JniBridge` on a phone, the sandbox's
// scriptable stand-in on the desk. Any thread may call it; a thread that is not attached to the
// VM is attached for the length of each call. Calls answer on the calling thread. A Java
// exception comes back as `JavaException`; a class, method or field that is not there comes back
// as the `JavaException` that Java would throw ("java.lang.NoSuchMethodError" and so on).
//
// Overloads are chosen by the Java types of the arguments (see `JavaValue`): a C++ int calls the
// `int` (or `Integer`) overload, never the `long` one.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/engine_message_inbox.h"
#include "platform/java/java_exception.h"
#include "platform/java/java_proxy.h"
#include "platform/java/java_value.h"

namespace qm::java {

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // The current runtime's bridge; `MissingObjectError` when the embedder supplied none.
  static JavaBridge& Current();

  // ---- The primitives each bridge implements.

  // The class of that binary name ("android.os.Build$VERSION"; "a/b/C" is also accepted), or a
  // null class when there is none. Other failures, such as a failing static initialiser, throw.
  virtual JavaClass TryFindClass(std::string_view name) = 0;
  virtual JavaClass ClassOf(const JavaObject& object) = 0;
  virtual JavaObject NewObject(const JavaClass& type, std::span<const JavaValue> args) = 0;
  // `result` is the Java type the caller wants back; a method returning another type throws
  // `InvalidOperationError` (boxed results are unboxed, and any result may be ignored as Void).
  virtual JavaValue Invoke(const JavaObject& target, std::string_view method, JavaType result,
                           std::span<const JavaValue> args) = 0;
  virtual JavaValue InvokeStatic(const JavaClass& type, std::string_view method, JavaType result,
                                 std::span<const JavaValue> args) = 0;
  virtual JavaValue GetField(const JavaObject& target, std::string_view name, JavaType type) = 0;
  virtual void SetField(const JavaObject& target, std::string_view name,
                        const JavaValue& value) = 0;
  virtual JavaValue GetStaticField(const JavaClass& type, std::string_view name,
                                   JavaType fieldType) = 0;
  virtual void SetStaticField(const JavaClass& type, std::string_view name,
                              const JavaValue& value) = 0;
  virtual bool IsSameObject(const JavaObject& first, const JavaObject& second) = 0;
  // The engine's current Android activity (the player class's "currentActivity"), or a null
  // object when there is none.
  virtual JavaObject CurrentActivity() = 0;

  // Thread attachment. Both answer the VM's status, 0 for success; attaching an attached thread
  // succeeds and changes nothing.
  virtual int AttachCurrentThread() = 0;
  virtual int DetachCurrentThread() = 0;
  virtual bool IsCurrentThreadAttached() = 0;

  // ---- Built on the primitives.

  // The class, or `JavaException` "java.lang.ClassNotFoundException" when there is none.
  JavaClass FindClass(std::string_view name);

  // A Java object implementing `interfaceName`, answered by `handler` until the proxy is
  // disconnected or destroyed.
  JavaProxy NewProxy(std::string_view interfaceName, ProxyHandler handler);

  // Runs `action` once on the activity's UI thread (`Activity.runOnUiThread`). Throws
  // `MissingObjectError` when there is no activity; what `action` throws is logged there.
  void RunOnUiThread(std::function<void()> action);

  template <class... A>
  JavaObject New(const JavaClass& type, A&&... args) {
    const JavaValue values[] = {JavaValue(std::forward<A>(args))..., JavaValue()};
    return NewObject(type, std::span(values, sizeof...(A)));
  }
  template <class R = void, class... A>
  R Call(const JavaObject& target, std::string_view method, A&&... args) {
    const JavaValue values[] = {JavaValue(std::forward<A>(args))..., JavaValue()};
    return Result<R>(Invoke(target, method, JavaTypeOf<R>::value, std::span(values, sizeof...(A))));
  }
  template <class R = void, class... A>
  R CallStatic(const JavaClass& type, std::string_view method, A&&... args) {
    const JavaValue values[] = {JavaValue(std::forward<A>(args))..., JavaValue()};
    return Result<R>(
        InvokeStatic(type, method, JavaTypeOf<R>::value, std::span(values, sizeof...(A))));
  }
  // With the argument list already made, as the agents' typed-array forms need.
  template <class R = void>
  R CallWith(const JavaObject& target, std::string_view method, std::span<const JavaValue> args) {
    return Result<R>(Invoke(target, method, JavaTypeOf<R>::value, args));
  }
  template <class R = void>
  R CallStaticWith(const JavaClass& type, std::string_view method,
                   std::span<const JavaValue> args) {
    return Result<R>(InvokeStatic(type, method, JavaTypeOf<R>::value, args));
  }
  template <class T>
  T Get(const JavaObject& target, std::string_view name) {
    return GetField(target, name, JavaTypeOf<T>::value).template As<T>();
  }
  template <class T>
  T GetStatic(const JavaClass& type, std::string_view name) {
    return GetStaticField(type, name, JavaTypeOf<T>::value).template As<T>();
  }
  void Set(const JavaObject& target, std::string_view name, const JavaValue& value) {
    SetField(target, name, value);
  }
  void SetStatic(const JavaClass& type, std::string_view name, const JavaValue& value) {
    SetStaticField(type, name, value);
  }

  // Engine messages from Java, handed to the receiver on the main thread.
  EngineMessageInbox& Messages() { return messages_; }

 protected:
  // A Java object for `interfaceName` whose calls go to `link` for as long as Java keeps it.
  virtual JavaObject NewProxyObject(std::string_view interfaceName,
                                    std::shared_ptr<ProxyLink> link) = 0;

 private:
  template <class R>
  static R Result(const JavaValue& value) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return value.As<R>();
    }
  }

  EngineMessageInbox messages_;
};

// Attaches the calling thread for the guard's life, unless it was attached already; detaches
// only what it attached, also when the guarded code throws.
class ThreadAttachment {
 public:
  explicit ThreadAttachment(JavaBridge& bridge);
  ~ThreadAttachment();
  ThreadAttachment(const ThreadAttachment&) = delete;
  ThreadAttachment& operator=(const ThreadAttachment&) = delete;

  // True when this guard attached the thread.
  bool Attached() const { return attached_; }

 private:
  JavaBridge& bridge_;
  bool attached_ = false;
};

}  // namespace qm::java
