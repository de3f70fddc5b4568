#pragma once

// A component: behaviour attached to one `GameObject`. Override the hooks you need, in the
// public section (the engine sees at compile time which ones a type overrides and lists only
// those, so an idle frame costs nothing for components without per-frame hooks).
//
// Hooks, on the main thread:
//   OnCreated    once, synchronously inside AddComponent / Instantiate when the object is active
//                in the hierarchy, else at its first activation; after the whole subtree exists.
//   OnEnabled    each time the component becomes enabled and active in the hierarchy.
//   OnDisabled   each time it stops being so, and before OnDestroyed.
//   OnStart      once, in the first frame in which it is enabled and active, before OnUpdate.
//   OnFixedStep  at the fixed rate, before the frame's updates.
//   OnUpdate, OnLateUpdate, OnEndOfFrame   each frame while enabled and active.
//   OnFocus(bool), OnPause(bool), OnQuit   application events, while enabled and active.
//   OnDestroyed  once for every component, active or not, when it or its object is destroyed.
// An exception escaping a hook is logged and the frame goes on. See engine.h for the order.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/engine/handle.h"
#include "platform/engine/object.h"
#include "platform/engine/scheduler.h"

namespace qm::engine {

class GameObject;
class Transform;
class CloneMap;
struct ComponentType;

// Hooks that the engine keeps a list for.
enum class Hook : std::uint8_t {
  Start,
  FixedStep,
  Update,
  LateUpdate,
  EndOfFrame,
  Focus,
  Pause,
  Quit
};
inline constexpr std::size_t kListedHooks = 8;
using HookMask = std::uint16_t;
constexpr HookMask HookBit(Hook hook) {
  return HookMask(1u << static_cast<unsigned>(hook));
}

class Component : public Object {
 public:
  // The object that holds it; throws `MissingObjectError` once the component is destroyed.
  GameObject& Owner() const;
  Transform& GetTransform() const;
  const std::string& Name() const override;
  // The registered full name ("Quillmarsh.UI.Button"), else the C++ name.
  std::string TypeName() const override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const { return live_; }

  // Destroys only this component, at the frame's end.
  void Destroy() override;

  // Routines owned by this component: they end when its object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(const RoutineHandle& routine);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  // Delayed calls owned by this component, in scaled seconds: they fire on inactive objects too
  // and end with the component.
  DelayedCall Invoke(std::string name, double seconds, std::function<void()> call);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;
  void CancelInvoke(std::string_view name);
  void CancelInvokes();

  // What the engine knows of its C++ type.
  const ComponentType& Type() const { return *type_; }

  // Hooks: see the top of this file.
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnStart() {}
  virtual void OnFixedStep() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnEndOfFrame() {}
  virtual void OnFocus(bool focused) {}
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}
  virtual void OnDestroyed() {}
  // Not listed: called at once when the object's parent or list of children changes.
  virtual void OnParentChanged() {}
  virtual void OnChildrenChanged() {}

  // Copies the state of `source` (same type) into this fresh clone. The default copies the
  // registered writable properties, re-pointing references into the cloned subtree through
  // `map`; run-time listeners are not properties, so they are not copied. Override to copy more,
  // and call the base.
  virtual void CopyFrom(const Component& source, const CloneMap& map);

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  friend class HookList;
  friend class Cloner;

  GameObject* owner_ = nullptr;  // cleared when the owner destroys it
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;   // counted as enabled and active: in its hook lists
  bool dying_ = false;  // its destruction has begun: never enabled again
  std::array<std::int32_t, kListedHooks> hookSlots_{-1, -1, -1, -1, -1, -1, -1, -1};
};

// What the engine knows of a component type from its C++ definition alone.
struct ComponentType {
  const std::type_info* type;
  HookMask hooks;
  // Makes a default instance (for clones); null when the type has no default constructor.
  std::shared_ptr<Component> (*make)();
  bool (*isInstance)(const Component&);
  bool isTransform;
};

template <class F>
using ComponentMethod = F Component::*;

template <class T>
constexpr HookMask HooksOf() {
  HookMask mask = 0;
#define QM_ENGINE_HOOK(method, hook, signature)                                    \
  if constexpr (!std::is_same_v<decltype(&T::method), ComponentMethod<signature>>) \
    mask |= HookBit(hook);
  QM_ENGINE_HOOK(OnStart, Hook::Start, void())
  QM_ENGINE_HOOK(OnFixedStep, Hook::FixedStep, void())
  QM_ENGINE_HOOK(OnUpdate, Hook::Update, void())
  QM_ENGINE_HOOK(OnLateUpdate, Hook::LateUpdate, void())
  QM_ENGINE_HOOK(OnEndOfFrame, Hook::EndOfFrame, void())
  QM_ENGINE_HOOK(OnFocus, Hook::Focus, void(bool))
  QM_ENGINE_HOOK(OnPause, Hook::Pause, void(bool))
  QM_ENGINE_HOOK(OnQuit, Hook::Quit, void())
#undef QM_ENGINE_HOOK
  return mask;
}

template <class T>
std::shared_ptr<Component> MakeComponent() {
  return std::make_shared<T>();
}

template <class T>
bool IsInstanceOf(const Component& component) {
  return dynamic_cast<const T*>(&component) != nullptr;
}

template <class T>
constexpr auto MakerOf() {
  if constexpr (std::is_default_constructible_v<T>) {
    return &MakeComponent<T>;
  } else {
    return static_cast<std::shared_ptr<Component> (*)()>(nullptr);
  }
}

template <class T>
const ComponentType& ComponentTypeOf() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  static constexpr ComponentType kType{&typeid(T), HooksOf<T>(), MakerOf<T>(), &IsInstanceOf<T>,
                                       std::is_base_of_v<Transform, T>};
  return kType;
}

}  // namespace qm::engine
