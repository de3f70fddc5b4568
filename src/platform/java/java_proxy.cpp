#include "platform/java/java_proxy.h"

#include <utility>

#include "platform/async/foreign_report.h"

namespace qm::java {

JavaValue ProxyLink::Invoke(std::string_view method, std::span<const JavaValue> args) {
  // Java may call while the app's runtime ends or after it has ended: nobody is left to act for,
  // and nothing is thrown back into Java's thread. A call under way when the end begins runs
  // whole first.
  const RuntimeVisit visit;
  if (!visit) return JavaValue();
  ProxyHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (!connected_) return JavaValue();
    // A copy, so that a handler which disconnects (and so clears handler_) keeps running.
    handler = handler_;
  }
  return handler ? handler(method, args) : JavaValue();
}

void ProxyLink::Disconnect() {
  ProxyHandler dropped;
  {
    std::lock_guard lock(mutex_);
    connected_ = false;
    dropped = std::move(handler_);
  }
  // `dropped` dies here, outside the lock: its captures may release Java references.
}

bool ProxyLink::Connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

JavaProxy& JavaProxy::operator=(JavaProxy&& other) noexcept {
  if (this != &other) {
    Disconnect();
    object_ = std::move(other.object_);
    link_ = std::move(other.link_);
  }
  return *this;
}

void JavaProxy::Disconnect() {
  if (auto link = std::exchange(link_, nullptr)) link->Disconnect();
}

}  // namespace qm::java
