#pragma once

// A Java interface implemented by a C++ handler (a log listener, a date listener, a Runnable).
// Java calls the handler on whichever Java thread calls the interface; the handler answers the
// method's result, or nothing for a void method. `JavaProxy` owns the link: once it is
// disconnected or destroyed, later Java calls do nothing and answer null or zero, so the Java
// side may keep the object for as long as it likes without reaching a dead handler. The same
// holds for calls that come while the runtime ends or after it has ended; a call under way when
// the end begins is a visit to the runtime (runtime_visit.h) and runs whole first.

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/java/java_value.h"

namespace qm::java {

// Arguments arrive unboxed where Java boxed them: Integer as int, Boolean as bool, String as
// String; everything else as an object.
using ProxyHandler = std::function<JavaValue(std::string_view method, std::span<const JavaValue>)>;

// The switch between a Java proxy and its handler.
class ProxyLink {
 public:
  explicit ProxyLink(ProxyHandler handler) : handler_(std::move(handler)) {}

  // Calls the handler unless disconnected. The handler runs outside the lock, so it may
  // disconnect its own proxy.
  JavaValue Invoke(std::string_view method, std::span<const JavaValue> args);
  void Disconnect();
  bool Connected() const;

 private:
  mutable std::mutex mutex_;
  ProxyHandler handler_;
  bool connected_ = true;
};

class JavaProxy {
 public:
  JavaProxy() = default;
  JavaProxy(JavaObject object, std::shared_ptr<ProxyLink> link)
      : object_(std::move(object)), link_(std::move(link)) {}
  JavaProxy(JavaProxy&&) noexcept = default;
  JavaProxy& operator=(JavaProxy&& other) noexcept;
  JavaProxy(const JavaProxy&) = delete;
  JavaProxy& operator=(const JavaProxy&) = delete;
  ~JavaProxy() { Disconnect(); }

  // The Java object to hand to Java.
  const JavaObject& Object() const { return object_; }
  explicit operator bool() const { return static_cast<bool>(object_); }
  // Later Java calls no longer reach the handler; the Java object stays valid for Java.
  void Disconnect();

 private:
  JavaObject object_;
  std::shared_ptr<ProxyLink> link_;
};

}  // namespace qm::java
