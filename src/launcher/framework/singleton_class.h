#pragma once

// The base of a singleton class T (T derives from `SingletonClass<T>` and implements
// `ISingleton`): `instance()` hands out the registered T, making it on first use unless T's
// attribute says `lazyLoad` = false; `instance(nullptr)` also destroys the registered one.
// The cache is a runtime slot per T, so the game module shares the host's. Reading is safe from
// any thread once the instance exists; making it belongs to the main thread.

#include <memory>
#include <mutex>

#include "launcher/framework/singleton_creator.h"
#include "platform/base/runtime.h"

namespace Builtin::Common::Framework {

template <class T>
class SingletonClass {
 public:
  static std::shared_ptr<T> instance() {
    auto& slot = qm::Slot<Cache>();
    {
      std::lock_guard lock(slot.mutex);
      if (slot._instance || !attribute().lazyLoad) return slot._instance;
    }
    // Made outside the lock, so that `OnCreate` may use other singletons. The instance is
    // cached only once `OnCreate` has returned: an `OnCreate` that calls its own class's
    // `instance()` would make another one, and so on without end.
    auto made = SingletonCreator::CreateSingleton<T>(0);
    std::lock_guard lock(slot.mutex);
    if (!slot._instance) slot._instance = std::move(made);
    return slot._instance;
  }

  static void instance(std::shared_ptr<T> value) {
    auto& slot = qm::Slot<Cache>();
    const bool cleared = !value;
    {
      std::lock_guard lock(slot.mutex);
      slot._instance = std::move(value);
    }
    if (cleared) SingletonCreator::DestroySingleton<T>();
  }

  // The instance if one is cached, without making one.
  static std::shared_ptr<T> TryInstance() {
    auto* slot = qm::Runtime::Current().TryGet<Cache>();
    if (!slot) return nullptr;
    std::lock_guard lock(slot->mutex);
    return slot->_instance;
  }

  static constexpr SingletonAttribute attribute() { return SingletonAttributeOf<T>(); }

 private:
  struct Cache {
    std::mutex mutex;
    std::shared_ptr<T> _instance;
  };
};

}  // namespace Builtin::Common::Framework
