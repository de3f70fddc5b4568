#pragma once

// An in-process stand-in for the Java side, so that nothing on the desk needs a VM. Classes are
// registered by name with C++ handlers for their static and instance methods, their fields and
// their constructor; everything else behaves as the JNI bridge does: a class that is not
// registered is not found, a method that is not registered throws "java.lang.NoSuchMethodError",
// a handler may throw `JavaException`, and a result of the wrong type is refused.
//
// Every call is recorded with its arguments (each keeping its Java type), the calling thread and
// whether that thread was attached. Java's answers that come as engine messages are sent with
// `SendMessage`, which queues them for the main thread, never inside the call.
//
// Any thread may call it. Handlers run on the calling thread, outside the bridge's lock, so they
// may call the bridge again.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/java_bridge.h"

namespace qm::sandbox {

class FakeJavaBridge;

// What a handler sees of one call.
struct FakeJavaCall {
  FakeJavaBridge& bridge;
  std::string className;
  std::string member;
  // The object called, or the object being constructed; null for static methods.
  java::JavaObject self;
  std::span<const java::JavaValue> args;
  // The Java type the caller asked for.
  java::JavaType result;
};

// Answers the call; a handler that answers nothing gives the zero of the type asked for (false,
// 0, a null String or object, an empty array).
using FakeJavaMethod = std::function<java::JavaValue(FakeJavaCall&)>;

// A method that answers a field of a stand-in's shared state as it stands, read under the
// state's `mutex`: most getters of the stand-ins are only that.
template <class State, class Field>
FakeJavaMethod Reads(std::shared_ptr<State> state, Field State::* field) {
  return [state = std::move(state), field](FakeJavaCall&) {
    std::lock_guard lock(state->mutex);
    return java::JavaValue((*state).*field);
  };
}

struct JavaCallRecord {
  enum class Kind { FindClass, New, Call, CallStatic, GetField, SetField, Proxy, Attach, Detach };
  Kind kind;
  std::string className;
  std::string member;                 // method or field; empty for FindClass and New
  std::vector<java::JavaValue> args;  // for SetField: the value
  std::thread::id thread;
  bool attached = false;

  std::vector<java::JavaType> ArgTypes() const;
  // "callPay(String \"1\", int 600)".
  std::string Describe() const;
};

// A registered class. Definitions usually happen before use; any thread may add to them.
class FakeJavaClass {
 public:
  explicit FakeJavaClass(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // One handler takes every overload of a name: branch on `args.size()` or the argument types.
  FakeJavaClass& Static(const std::string& name, FakeJavaMethod handler);
  FakeJavaClass& Method(const std::string& name, FakeJavaMethod handler);
  // A method that does nothing and answers the zero of the type asked for: a silent Java side.
  FakeJavaClass& Silent(const std::string& name);
  FakeJavaClass& SilentStatic(const std::string& name);
  // Methods and static methods that are not registered answer as silent ones instead of
  // throwing "java.lang.NoSuchMethodError": a Java class that swallows everything.
  FakeJavaClass& SilentByDefault();
  // A method that throws the Java exception `exceptionClass` with `message`.
  FakeJavaClass& Throws(const std::string& name, std::string exceptionClass, std::string message);
  FakeJavaClass& ThrowsStatic(const std::string& name, std::string exceptionClass,
                              std::string message);
  // Runs on construction with `self` set; new instances start with the declared fields.
  FakeJavaClass& Constructor(FakeJavaMethod handler);
  FakeJavaClass& Field(const std::string& name, java::JavaValue initial);
  FakeJavaClass& StaticField(const std::string& name, java::JavaValue value);

 private:
  friend class FakeJavaBridge;

  std::string name_;
  mutable std::mutex mutex_;
  std::map<std::string, FakeJavaMethod, std::less<>> statics_;
  std::map<std::string, FakeJavaMethod, std::less<>> methods_;
  std::map<std::string, java::JavaValue, std::less<>> fields_;
  std::map<std::string, java::JavaValue, std::less<>> staticFields_;
  FakeJavaMethod constructor_;
  bool silentByDefault_ = false;
};

class FakeJavaBridge final : public java::JavaBridge {
 public:
  struct Options {
    std::string playerClass = "com.quillmarsh.player.QuillmarshPlayer";
    std::string activityField = "currentActivity";
    // "android.os.Build$VERSION".SDK_INT, the app's API level.
    std::int32_t sdkInt = 33;
  };

  // The constructing thread counts as the main thread and is attached.
  FakeJavaBridge();
  explicit FakeJavaBridge(Options options);
  ~FakeJavaBridge() override;

  // ---- Scripting.

  // The class of that name, registered on first use.
  FakeJavaClass& DefineClass(const std::string& name);
  // Later lookups of `name` throw this Java exception instead of finding or missing the class.
  void FailClassLookup(const std::string& name, std::string exceptionClass, std::string message);
  // An object of `className` with the class's declared fields, made without a recorded call.
  java::JavaObject MakeObject(const std::string& className);
  // Makes an activity of `className` (registered with "runOnUiThread") and makes it current.
  java::JavaObject MakeActivity(
      const std::string& className = "com.quillmarsh.sample.MainActivity");
  void SetCurrentActivity(const java::JavaObject& activity);
  // Queues an engine message for the main thread, as the Java side does.
  void SendMessage(std::string objectPath, std::string method,
                   std::optional<std::string> argument = std::nullopt);
  // Java calling a method of a proxy, or of any fake object, on the calling thread.
  java::JavaValue CallFromJava(const java::JavaObject& target, const std::string& method,
                               std::vector<java::JavaValue> args);
  // With `defer`, "runOnUiThread" queues its Runnable until `RunUiThread`, as a busy UI thread
  // would; by default it runs at once on the calling thread.
  void DeferUiThread(bool defer);
  std::size_t RunUiThread();
  // `AttachCurrentThread` answers `status` from now on (0 attaches).
  void SetAttachStatus(int status);
  // The class name of a fake object; empty for a null one.
  std::string ClassNameOf(const java::JavaObject& object) const;
  // A field of a fake object as it stands, without a recorded call.
  java::JavaValue FieldOf(const java::JavaObject& object, const std::string& name) const;

  // ---- What happened.

  std::vector<JavaCallRecord> Calls() const;
  std::vector<JavaCallRecord> CallsTo(const std::string& member) const;
  // The arguments of each call of `member`, in order: strings as they are, others described.
  std::vector<std::vector<std::string>> ArgsOf(const std::string& member) const;
  std::size_t CountCalls(const std::string& member) const;
  void ClearCalls();

  // ---- The bridge.

  java::JavaClass TryFindClass(std::string_view name) override;
  java::JavaClass ClassOf(const java::JavaObject& object) override;
  java::JavaObject NewObject(const java::JavaClass& type,
                             std::span<const java::JavaValue> args) override;
  java::JavaValue Invoke(const java::JavaObject& target, std::string_view method,
                         java::JavaType result, std::span<const java::JavaValue> args) override;
  java::JavaValue InvokeStatic(const java::JavaClass& type, std::string_view method,
                               java::JavaType result,
                               std::span<const java::JavaValue> args) override;
  java::JavaValue GetField(const java::JavaObject& target, std::string_view name,
                           java::JavaType type) override;
  void SetField(const java::JavaObject& target, std::string_view name,
                const java::JavaValue& value) override;
  java::JavaValue GetStaticField(const java::JavaClass& type, std::string_view name,
                                 java::JavaType fieldType) override;
  void SetStaticField(const java::JavaClass& type, std::string_view name,
                      const java::JavaValue& value) override;
  bool IsSameObject(const java::JavaObject& first, const java::JavaObject& second) override;
  java::JavaObject CurrentActivity() override;
  int AttachCurrentThread() override;
  int DetachCurrentThread() override;
  bool IsCurrentThreadAttached() override;

 protected:
  java::JavaObject NewProxyObject(std::string_view interfaceName,
                                  std::shared_ptr<java::ProxyLink> link) override;

 private:
  struct Object;
  class Handle;

  std::shared_ptr<Object> Unwrap(const java::JavaObject& object) const;
  java::JavaObject Wrap(std::shared_ptr<Object> object) const;
  std::shared_ptr<FakeJavaClass> Find(std::string_view name) const;
  std::shared_ptr<FakeJavaClass> Require(const java::JavaClass& type) const;
  std::shared_ptr<Object> ClassObject(const std::string& name);
  void Record(JavaCallRecord::Kind kind, std::string className, std::string member,
              std::vector<java::JavaValue> args);
  java::JavaValue Answer(const FakeJavaMethod& handler, FakeJavaCall& call);

  Options options_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeJavaClass>, std::less<>> classes_;
  std::map<std::string, std::shared_ptr<Object>, std::less<>> classObjects_;
  std::map<std::string, java::JavaException, std::less<>> lookupFailures_;
  std::vector<JavaCallRecord> calls_;
  std::set<std::thread::id> attached_;
  int attachStatus_ = 0;
  bool deferUi_ = false;
  std::vector<java::JavaObject> uiQueue_;
};

}  // namespace qm::sandbox
