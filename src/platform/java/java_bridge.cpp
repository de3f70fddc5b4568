/*
 * Builds the bridge's convenience operations from its virtual primitives. A proxy is a Java object
 * and a ProxyLink that carries the C++ handler; NewProxy returns both to the caller, while
 * RunOnUiThread leaves the link to the Java object alone. ThreadAttachment pairs attaching and
 * detaching around a scope.
 */
#include "platform/java/java_bridge.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"

namespace qm::java {

JavaBridge& JavaBridge::Current() {
  auto* bridge = Runtime::Current().TryGet<JavaBridge>();
  if (!bridge) throw MissingObjectError("No Java bridge: the embedder supplies one");
  return *bridge;
}

JavaClass JavaBridge::FindClass(std::string_view name) {
  auto found = TryFindClass(name);
  if (!found) throw JavaException("java.lang.ClassNotFoundException", std::string(name));
  return found;
}

JavaProxy JavaBridge::NewProxy(std::string_view interfaceName, ProxyHandler handler) {
  auto link = std::make_shared<ProxyLink>(std::move(handler));
  // The link is copied here and moved below, so the Java object and the returned proxy share one
  // handler.
  auto object = NewProxyObject(interfaceName, link);
  return JavaProxy(std::move(object), std::move(link));
}

void JavaBridge::RunOnUiThread(std::function<void()> action) {
  auto activity = CurrentActivity();
  if (!activity) throw MissingObjectError("No current activity to run on its UI thread");
  // The Runnable is Java's to keep: its link lives as long as the Java object does, and it runs
  // the action at most once.
  auto once = std::make_shared<std::function<void()>>(std::move(action));
  auto link = std::make_shared<ProxyLink>(
      [once](std::string_view method, std::span<const JavaValue>) -> JavaValue {
        if (method != "run" || !*once) return {};
        // Emptying the shared function before the call makes a repeated or nested `run` return at
        // the check above, and lets the action's captures go when this call ends, even if Java
        // keeps the Runnable.
        auto action = std::exchange(*once, nullptr);
        try {
          action();
        } catch (...) {
          Log::Exception(std::current_exception(), "A UI-thread action failed: ");
        }
        return {};
      });
  auto runnable = NewProxyObject("java.lang.Runnable", link);
  Call(activity, "runOnUiThread", runnable);
}

ThreadAttachment::ThreadAttachment(JavaBridge& bridge) : bridge_(bridge) {
  // When guards nest on one thread, the inner one finds it attached and leaves detaching to the
  // outer. A nonzero status also leaves `attached_` false, so the destructor detaches nothing.
  if (!bridge_.IsCurrentThreadAttached()) attached_ = bridge_.AttachCurrentThread() == 0;
}

ThreadAttachment::~ThreadAttachment() {
  if (attached_) bridge_.DetachCurrentThread();
}

}  // namespace qm::java
