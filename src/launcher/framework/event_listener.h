#pragma once

// A listener of the event bus: a callable taking a message of type T (held by `shared_ptr`, so a
// listener may keep it and answer later) with an identity, so the same listener can be found
// again to be removed. Two listeners are equal when they call the same method on the same
// object, or the same function; a listener made from any other callable is equal only to its
// own copies. Plain value; copy freely.
//
// A member listener of a plain pointer relies on its owner to remove it before the object goes
// (an `EventGroup` does so when destroyed). The `weak_ptr` and engine `Handle` forms skip calls
// once the object is gone; prefer them. Made on any thread; the bus calls it on the main thread.

#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/engine/handle.h"

namespace Builtin::Common::Framework {

template <class T>
class Listener {
 public:
  using Message = std::shared_ptr<T>;

  Listener() = default;

  template <class C>
  Listener(C* target, void (C::*method)(Message))
      : call_([target, method](const Message& m) { (target->*method)(m); }) {
    Identify(target, method);
  }
  template <class C>
  Listener(C* target, void (C::*method)(const Message&))
      : call_([target, method](const Message& m) { (target->*method)(m); }) {
    Identify(target, method);
  }
  template <class C>
  Listener(const std::weak_ptr<C>& target, void (C::*method)(Message))
      : call_([target, method](const Message& m) {
          if (auto alive = target.lock()) (alive.get()->*method)(m);
        }) {
    Identify(target.lock().get(), method);
  }
  // An engine object's method, by weak handle.
  template <class C>
  Listener(const qm::engine::Handle<C>& target, void (C::*method)(Message))
      : call_([target, method](const Message& m) {
          if (C* alive = target.TryGet()) (alive->*method)(m);
        }) {
    Identify(target.TryGet(), method);
  }
  Listener(void (*function)(Message))  // NOLINT: a function is a listener
      : call_(function) {
    target_ = reinterpret_cast<const void*>(function);
  }
  // Any callable: equal only to copies of this listener.
  explicit Listener(std::function<void(const Message&)> call)
      : call_(std::move(call)), token_(std::make_shared<char>()) {
    target_ = token_.get();
  }

  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()(const Message& message) const { call_(message); }

  friend bool operator==(const Listener& a, const Listener& b) {
    return a.target_ == b.target_ && a.method_ == b.method_;
  }

 private:
  template <class C, class M>
  void Identify(const C* target, M method) {
    static_assert(sizeof(M) <= sizeof(method_), "member pointer larger than expected");
    target_ = target;
    std::memcpy(method_.data(), &method, sizeof(M));
  }

  std::function<void(const Message&)> call_;
  const void* target_ = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> method_{};
  std::shared_ptr<char> token_;
};

}  // namespace Builtin::Common::Framework
