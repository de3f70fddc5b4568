#pragma once

// The registry of the framework's plain singletons: process-wide service objects that are not
// engine objects yet need a tick every frame. `SingletonCreator` makes them on demand, keeps them
// ordered by priority and updates them once a frame from one engine object, "SingletonDriver",
// kept across scene loads. The same object hosts routines for callers without an engine object
// of their own (the launcher's download, host-play and offline-play states).
//
// Main thread only, no locks; the state is a runtime slot, so the game module shares the host's.
// Singletons are told apart by type identity (platform/base/type_identity.h): two classes of one
// name in unnamed namespaces of two files are two singletons.
// Priority 0 places a singleton after all others (it gets the lowest priority minus one);
// explicit priorities are 1 or more. A singleton's `OnUpdate` exception is not caught: it ends
// that frame's pass and reaches the engine, which logs it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "launcher/framework/debugger.h"
#include "launcher/framework/type_name.h"
#include "platform/base/errors.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/scheduler.h"

namespace qm::engine {
class GameObject;
}

namespace Builtin::Common::Framework {

// Any create parameter; empty when none is given.
using CreateParam = std::shared_ptr<void>;

class ISingleton {
 public:
  virtual ~ISingleton() = default;
  // Once, before the singleton is registered.
  virtual void OnCreate(const CreateParam& createParam) = 0;
  virtual void OnUpdate() = 0;
  // By `DestroySingleton` or `DestroyAll`.
  virtual void OnDestroy() = 0;
};

// Declared in a singleton class as `static constexpr SingletonAttribute
// kSingletonAttribute{false};` and inherited by its subclasses. A class without one behaves as
// `lazyLoad` = true.
struct SingletonAttribute {
  constexpr explicit SingletonAttribute(bool lazyLoad) : lazyLoad(lazyLoad) {}
  bool lazyLoad;
};

template <class T>
constexpr SingletonAttribute SingletonAttributeOf() {
  if constexpr (requires { T::kSingletonAttribute; }) {
    return T::kSingletonAttribute;
  } else {
    return SingletonAttribute(true);
  }
}

// The component of "SingletonDriver": runs the update pass once a frame. Routines started by
// method name are the ones added with `AddRoutineMethod`.
class SingletonDriver : public qm::engine::Component {
 public:
  void OnUpdate() override;

  using RoutineMethod = std::function<qm::engine::Routine()>;
  void AddRoutineMethod(std::string name, RoutineMethod method);
  // Starts the named routine method; `MissingObjectError` when there is none of that name.
  qm::engine::RoutineHandle StartRoutineMethod(const std::string& name);

 private:
  std::map<std::string, RoutineMethod, std::less<>> methods_;
};

class SingletonCreator {
 public:
  struct Wrapper {
    Wrapper(std::int32_t priority, std::shared_ptr<ISingleton> singleton)
        : priority(priority), singleton(std::move(singleton)) {}
    std::int32_t priority;
    std::shared_ptr<ISingleton> singleton;
  };

  // Makes the driver object once; later calls do nothing while it exists.
  static void Initialized();
  // The driver object, made again when missing.
  static qm::engine::GameObject& driver();
  // The driver's component, found or added again when missing.
  static SingletonDriver& behaviour();

  template <class T>
  static std::shared_ptr<T> CreateSingleton(std::int32_t priority = 0) {
    return CreateSingleton<T>(CreateParam(), priority);
  }
  // Throws "The priority can not be negative" and "Module is already existed : <T's name>".
  template <class T>
  static std::shared_ptr<T> CreateSingleton(const CreateParam& createParam,
                                            std::int32_t priority = 0) {
    static_assert(std::is_base_of_v<ISingleton, T>, "singletons implement ISingleton");
    if (IsPlaying()) Initialized();
    if (priority < 0) throw qm::InvalidOperationError("The priority can not be negative");
    if (Contains<T>()) ThrowExisting(TypeNameOf<T>());
    if (priority == 0) priority = GetMinPriority() - 1;
    auto made = std::make_shared<T>();
    made->OnCreate(createParam);
    Register(Wrapper(priority, made));
    return made;
  }

  // The first singleton of exact type T; logs "Not found manager : <T's name>" (tag "E") and
  // answers null when there is none.
  template <class T>
  static std::shared_ptr<T> GetSingleton() {
    if (auto found = Find(typeid(T))) return std::static_pointer_cast<T>(found);
    Builtin::Log::Debugger::Error("Not found manager : " + TypeNameOf<T>(), "E");
    return nullptr;
  }
  template <class T>
  static bool Contains() {
    return Find(typeid(T)) != nullptr;
  }
  // `OnDestroy` of the first singleton of exact type T, which leaves the registry; false when
  // there is none.
  template <class T>
  static bool DestroySingleton() {
    return Destroy(typeid(T));
  }
  // `OnDestroy` of every singleton in list order, then the registry is emptied. The instance
  // caches of `SingletonClass` keep what they hold.
  static void DestroyAll();

  static void Update();
  // -1 when left ranks higher, 0 when equal, 1 when lower.
  static int SortComparison(const Wrapper& left, const Wrapper& right);
  // The smallest registered priority, or 0 when none is below 0.
  static std::int32_t GetMinPriority();

  // Registered singletons in their current order.
  static std::vector<Wrapper> Wrappers();

  // Routines hosted on the driver component; they end only when stopped.
  static qm::engine::RoutineHandle StartRoutine(qm::engine::Routine routine);
  static qm::engine::RoutineHandle StartRoutine(const std::string& methodName);
  static void StopRoutine(const qm::engine::RoutineHandle& routine);
  static void StopRoutine(std::string_view methodName);
  static void StopAllRoutines();

 private:
  struct Slot;
  static Slot& State();
  static bool IsPlaying();
  static std::shared_ptr<ISingleton> Find(const std::type_info& type);
  static bool Destroy(const std::type_info& type);
  static void Register(Wrapper wrapper);
  [[noreturn]] static void ThrowExisting(const std::string& name);
};

}  // namespace Builtin::Common::Framework
