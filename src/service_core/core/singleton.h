#pragma once

// Base of the service core's process-wide facades: `T::Instance()` is the one T of the current
// runtime, made on first use through T's parameterless constructor (which may be private when T
// befriends `Singleton<T>`). Each runtime has its own, so a test restarts the app by making a new
// runtime. Any thread; the instance is made exactly once.

#include <memory>

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Core::Libs {

template <class T>
class Singleton {
 public:
  static T& Instance() { return qm::Runtime::Current().Get<T>(); }

  // The runtime's way of making the slot.
  static std::unique_ptr<T> MakeDefault(qm::Runtime&) { return std::unique_ptr<T>(new T()); }

 protected:
  Singleton() = default;
  ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
};

}  // namespace Quillmarsh::Services::Core::Libs
