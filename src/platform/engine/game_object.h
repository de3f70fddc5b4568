#pragma once

// A named object in the tree: ordered children, an own active flag, and components, the first of
// which is always its `Transform`. The engine's scenes own the roots; an object owns its children
// and components. Create with `GameObject::Create`; destroy with `Destroy()`, which takes effect at
// the frame's end. Main thread only.
//
// Lookups (`Find`, `GetComponent...`) skip objects and components whose destruction is pending.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace qm::engine {

class Scene;

class GameObject final : public Object {
 public:
  // A new active object under `parent` (keeping a zero local placement), or a root of the active
  // scene when `parent` is null.
  static GameObject& Create(std::string name, GameObject* parent = nullptr);

  const std::string& Name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string Path() const;  // "root/child/leaf"

  // Tree.
  GameObject* Parent() const { return parent_; }
  GameObject& Root();
  std::size_t ChildCount() const { return children_.size(); }
  GameObject& Child(std::size_t index) const;  // throws `ArgumentError` when out of range
  std::vector<GameObject*> Children() const;
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Moves under `parent` (null: a root of this object's scene). With `keepWorldPlacement`, the
  // world position, rotation and scale stay; else the local ones do.
  void SetParent(GameObject* parent, bool keepWorldPlacement = true);
  bool IsChildOf(const GameObject& ancestor) const;
  // The descendant at "a/b/c" below this object, inactive ones included; names may hold blanks
  // and parentheses. Null when there is none.
  GameObject* Find(std::string_view path) const;
  // A direct child by name.
  GameObject* FindChild(std::string_view name) const;

  // Activity.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // The scene it belongs to (its root's); survivors of scene loads belong to the kept scene.
  Scene& GetScene() const;
  // Keeps this object's whole tree across scene loads.
  void KeepAcrossLoads();

  void Destroy() override;

  // Components.
  Transform& GetTransform() const { return *static_cast<Transform*>(components_.front().get()); }
  // Adds a `T`; a `Transform` subtype replaces the transform, keeping its placement.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    T& added = *made;
    Attach(std::move(made), ComponentTypeOf<T>());
    return added;
  }
  // Adds a component made elsewhere (a factory of the type registry) whose type is `type`.
  Component& AddComponent(std::shared_ptr<Component> component, const ComponentType& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (component->IsDoomed()) continue;
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  T& GetOrAddComponent() {
    if (T* found = GetComponent<T>()) return *found;
    return AddComponent<T>();
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
      if (component->IsDoomed()) continue;
      if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& object) {
      found = object.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    VisitTree(includeInactive, [&](const GameObject& object) {
      for (T* component : object.GetComponents<T>())
        found.push_back(component);
      return true;
    });
    return found;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* object = this; object; object = object->parent_) {
      if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  // Destroys the first `T` at the frame's end; false when there is none.
  template <class T>
  bool RemoveComponent() {
    T* found = GetComponent<T>();
    if (!found) return false;
    found->Destroy();
    return true;
  }
  // All components, the transform first.
  std::vector<Component*> Components() const;

  // Visits this object and its descendants depth-first while `visit` returns true; skips doomed
  // objects, and inactive ones unless `includeInactive`.
  template <class F>
  bool VisitTree(bool includeInactive, F&& visit) const {
    if (IsDoomed() || (!includeInactive && !activeInHierarchy_)) return true;
    if (!visit(*this)) return false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (!children_[i]->VisitTree(includeInactive, visit)) return false;
    }
    return true;
  }

  GameObject(std::string name, bool asTemplate);
  ~GameObject() override;

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  friend class Templates;
  friend class Cloner;
  friend GameObject& Instantiate(const GameObject& source, GameObject* parent);

  void Attach(std::shared_ptr<Component> component, const ComponentType& type);
  void ReplaceTransform(std::shared_ptr<Component> transform, const ComponentType& type);
  void Detach();  // from its parent or scene
  void AttachTo(GameObject* parent, std::size_t index);
  bool ParentActive() const;
  // Updates active-in-hierarchy for the subtree, then runs the hooks that the change calls for.
  void RefreshActive();
  void SetHierarchyFlags(bool parentActive);
  void SyncSubtree();
  void NotifyChildrenChanged();
  void NotifyParentChanged();

  std::string name_;
  GameObject* parent_ = nullptr;
  std::shared_ptr<Scene> scene_;  // roots only
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  // Part of a stored template: never active, runs no hooks.
  bool template_ = false;
};

}  // namespace qm::engine
