#pragma once

// A weak handle to an engine object. It never keeps the object alive and tests false once the
// engine has destroyed it; reading through it then throws `MissingObjectError` instead of touching
// freed memory. Hold these, not pointers or references, in anything that runs later: routines,
// delayed calls, callbacks, awaiting handlers. Main thread only.

#include <memory>
#include <string>
#include <type_traits>

#include "platform/base/errors.h"
#include "platform/engine/object.h"

namespace qm::engine {

[[noreturn]] void ThrowDestroyed(const char* typeName);

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T& object) : target_(std::static_pointer_cast<T>(object.shared_from_this())) {}
  Handle(T* object) {
    if (object) target_ = std::static_pointer_cast<T>(object->shared_from_this());
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : target_(other.Weak()) {}

  // The object, or null when it is gone.
  T* TryGet() const {
    auto locked = target_.lock();
    if (!locked || static_cast<const Object&>(*locked).IsDestroyed()) return nullptr;
    return locked.get();
  }
  // The object; throws `MissingObjectError` when it is gone.
  T& Get() const {
    if (T* object = TryGet()) return *object;
    ThrowDestroyed(typeid(T).name());
  }
  T* operator->() const { return &Get(); }
  T& operator*() const { return Get(); }

  bool IsAlive() const { return TryGet() != nullptr; }
  explicit operator bool() const { return IsAlive(); }
  void Reset() { target_.reset(); }

  // Handles compare by the object they were made from, alive or not.
  template <class U>
  bool operator==(const Handle<U>& other) const {
    return !target_.owner_before(other.Weak()) && !other.Weak().owner_before(target_);
  }

  // A handle of another type to the same object, empty when the object is not a `U`.
  template <class U>
  Handle<U> As() const {
    if (T* object = TryGet()) return Handle<U>(dynamic_cast<U*>(object));
    return {};
  }

  const std::weak_ptr<T>& Weak() const { return target_; }

 private:
  std::weak_ptr<T> target_;
};

}  // namespace qm::engine
