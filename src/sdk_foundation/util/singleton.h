#pragma once

// A scene component that exists once: `Inst()` finds the one live `T` in the loaded scenes, or
// makes an engine object "(singleton) <full name of T>" that survives scene loads and adds a
// `T` to it. When the application quits, the instance's object is destroyed and the instance
// forgotten; a later `Inst()` makes a new one. `T` derives from `Singleton<T>` and has a full
// name (`static constexpr std::string_view kTypeName`).
//
// Main thread, as every engine call.

#include <mutex>
#include <string>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/handle.h"
#include "platform/json/fields.h"

namespace ZaraDuz {

template <class T>
class Singleton : public qm::engine::Component {
 public:
  static T& Inst() {
    auto& slot = qm::Slot<Instance>();
    // Re-entrant: making the component runs its creation hook, which may ask for it again.
    std::lock_guard lock(slot.mutex);
    if (T* alive = slot.instance.TryGet()) return *alive;
    auto& engine = qm::engine::Engine::Current();
    const auto found = engine.FindObjectsOfType<T>();
    if (found.size() > 1) {
      qm::Log::Error(
          "[Singleton] Something went really wrong  - there should never be more than 1 "
          "singleton! Reopening the scene might fix it.");
    }
    if (!found.empty()) {
      slot.instance = qm::engine::Handle<T>(found.front());
      return *found.front();
    }
    auto& object = qm::engine::GameObject::Create("(singleton) " + FullName());
    object.KeepAcrossLoads();
    T& made = object.AddComponent<T>();
    slot.instance = qm::engine::Handle<T>(made);
    return made;
  }

  void OnQuit() override {
    auto& slot = qm::Slot<Instance>();
    std::lock_guard lock(slot.mutex);
    if (slot.instance.TryGet() == static_cast<T*>(this)) {
      slot.instance.Reset();
      Owner().Destroy();
    }
  }

 private:
  static std::string FullName() {
    constexpr auto name = qm::json::RecordName<T>();
    if constexpr (name.empty()) {
      return typeid(T).name();
    } else {
      return std::string(name);
    }
  }

  struct Instance {
    std::recursive_mutex mutex;
    qm::engine::Handle<T> instance;
  };
};

}  // namespace ZaraDuz
