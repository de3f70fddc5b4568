/*
 * Keeps the object tree and turns changes to it into hook calls. An object is owned by its
 * parent's children_ or, for a root, by its scene's roots_, and moving it means shifting that
 * shared pointer between lists. Changes of activity go through RefreshActive, which first updates
 * the flags of the whole subtree and then has Engine::Sync bring each component in line. Templates
 * never count as active, so their components get no created or enabled hooks.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/scheduler.h"

namespace qm::engine {

GameObject::GameObject(std::string name, bool asTemplate)
    : name_(std::move(name)), template_(asTemplate) {
  // The transform is linked by hand and always takes the first slot, which ReplaceTransform relies
  // on. Its hooks wait for RefreshActive in Create.
  auto transform = std::make_shared<Transform>();
  transform->owner_ = this;
  transform->type_ = &ComponentTypeOf<Transform>();
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  // Components and children may be held elsewhere and outlive this object, so their back pointers
  // must not dangle.
  for (auto& component : components_)
    component->owner_ = nullptr;
  for (auto& child : children_)
    child->parent_ = nullptr;
}

GameObject& GameObject::Create(std::string name, GameObject* parent) {
  auto& engine = Engine::Current();
  const bool asTemplate = parent && parent->template_;
  auto made = std::make_shared<GameObject>(std::move(name), asTemplate);
  GameObject& object = *made;
  if (parent) {
    parent->children_.push_back(std::move(made));
    object.parent_ = parent;
    // Runs before RefreshActive, so the parent's hooks see the new child while it is still
    // inactive.
    parent->NotifyChildrenChanged();
  } else {
    auto scene = engine.SceneForNewRoot();
    object.scene_ = scene;
    scene->roots_.push_back(std::move(made));
  }
  object.RefreshActive();
  return object;
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

GameObject& GameObject::Root() {
  GameObject* object = this;
  while (object->parent_)
    object = object->parent_;
  return *object;
}

GameObject& GameObject::Child(std::size_t index) const {
  if (index >= children_.size()) {
    throw ArgumentError("child index " + std::to_string(index) + " is out of range for '" + name_ +
                        "' with " + std::to_string(children_.size()) + " children");
  }
  return *children_[index];
}

// Returns a snapshot, so callers can change the tree while walking it. Doomed children are
// included until they are detached, unlike in FindChild.
std::vector<GameObject*> GameObject::Children() const {
  std::vector<GameObject*> list;
  list.reserve(children_.size());
  for (const auto& child : children_)
    list.push_back(child.get());
  return list;
}

std::vector<Component*> GameObject::Components() const {
  std::vector<Component*> list;
  list.reserve(components_.size());
  for (const auto& component : components_)
    list.push_back(component.get());
  return list;
}

std::size_t GameObject::SiblingIndex() const {
  if (!parent_ && !scene_) return 0;  // a stored template's root
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  if (!parent_ && !scene_) return;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  const std::size_t from = SiblingIndex();
  // The index is the final position, counted with the object already taken out. Moving B to 2 in
  // [A, B, C, D] gives [A, C, D] and then [A, C, B, D].
  index = std::min(index, list.size() - 1);
  if (from == index) return;
  auto self = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
  if (parent_) parent_->NotifyChildrenChanged();
}

void GameObject::SetAsLastSibling() {
  if (!parent_ && !scene_) return;
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  SetSiblingIndex(list.size() - 1);
}

// An object counts as a child of itself, which lets SetParent refuse self-parenting with the same
// test.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* object = this; object; object = object->parent_) {
    if (object == &ancestor) return true;
  }
  return false;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPlacement) {
  // Nothing to do under the same parent. A null parent still goes on when there is no scene
  // either, so that a stored template's root can join one.
  if (parent == parent_ && (parent || scene_)) return;
  if (parent && parent->IsChildOf(*this)) {
    throw InvalidOperationError("'" + name_ + "' can't become a child of its own descendant '" +
                                parent->name_ + "'");
  }
  auto& transform = GetTransform();
  const Vector3 position = transform.Position();
  const Quaternion rotation = transform.Rotation();
  const Vector3 scale = transform.LossyScale();
  auto self = std::static_pointer_cast<GameObject>(shared_from_this());
  // An object that becomes a root stays in the scene of its old tree, so this must be read before
  // Detach cuts the link.
  std::shared_ptr<Scene> scene = parent ? nullptr : Root().scene_;
  if (!scene) scene = Engine::Current().SceneForNewRoot();
  GameObject* oldParent = parent_;
  Detach();
  if (parent) {
    parent->children_.push_back(self);
    parent_ = parent;
  } else {
    scene_ = scene;
    scene_->roots_.push_back(self);
  }
  if (keepWorldPlacement) {
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    const Vector3 parentScale = parent ? parent->GetTransform().LossyScale() : Vector3::One();
    transform.SetLocalScale(Vector3::Unscale(scale, parentScale));
  }
  if (oldParent) oldParent->NotifyChildrenChanged();
  if (parent) parent->NotifyChildrenChanged();
  NotifyParentChanged();
  RefreshActive();
}

// Erases the owning pointer, so the caller must hold another one or the object may die here.
// Activity flags are left alone.
void GameObject::Detach() {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (list) {
    auto found = std::find_if(list->begin(), list->end(),
                              [this](const auto& object) { return object.get() == this; });
    if (found != list->end()) list->erase(found);
  }
  parent_ = nullptr;
  scene_ = nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& child : children_) {
    if (!child->IsDoomed() && child->name_ == name) return child.get();
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* object = this;
  while (object && !path.empty()) {
    const auto slash = path.find('/');
    const auto name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts ("a//b", a trailing "/") stay on the same object.
    if (!name.empty()) object = object->FindChild(name);
  }
  return const_cast<GameObject*>(object);
}

Scene& GameObject::GetScene() const {
  const GameObject* object = this;
  while (object->parent_)
    object = object->parent_;
  if (!object->scene_) throw MissingObjectError("'" + name_ + "' belongs to no scene");
  return *object->scene_;
}

void GameObject::KeepAcrossLoads() {
  // The whole tree moves to the kept scene, not just this object, since only roots belong to a
  // scene.
  GameObject& root = Root();
  auto& engine = Engine::Current();
  if (root.template_ || root.scene_.get() == &engine.KeptScene()) return;
  auto self = std::static_pointer_cast<GameObject>(root.shared_from_this());
  root.Detach();
  root.scene_ = engine.KeptSceneShared();
  root.scene_->roots_.push_back(std::move(self));
}

void GameObject::Destroy() {
  if (IsDoomed() || IsDestroyed()) return;
  Engine::Current().ScheduleDestroy(*this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

bool GameObject::ParentActive() const {
  if (template_) return false;
  return parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
}

void GameObject::RefreshActive() {
  const bool wanted = activeSelf_ && ParentActive();
  if (wanted == activeInHierarchy_) return;
  // Flags change across the whole subtree before any hook runs, so a parent's OnDisabled already
  // sees its children as inactive.
  SetHierarchyFlags(ParentActive());
  SyncSubtree();
}

void GameObject::SetHierarchyFlags(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive && !template_;
  for (auto& child : children_)
    child->SetHierarchyFlags(activeInHierarchy_);
}

void GameObject::SyncSubtree() {
  // Hooks may change the tree: hold what we walk, and skip what left it.
  auto self = shared_from_this();
  auto& engine = Engine::Current();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto component = components_[i];
    engine.Sync(*component);
  }
  // Tested after the components' hooks, which may have reactivated the object. Sync itself leaves
  // routines running, so disabling one component does not stop them here.
  if (!activeInHierarchy_) {
    for (const auto& component : components_)
      engine.GetScheduler().StopRoutinesOf(*component);
  }
  auto children = children_;
  for (auto& child : children) {
    // A child that a hook moved away was already refreshed by SetParent.
    if (child->parent_ == this) child->SyncSubtree();
  }
}

void GameObject::NotifyChildrenChanged() {
  auto& engine = Engine::Current();
  // Goes by index because a hook may add components and reallocate the vector. Disabled and
  // inactive components are told too.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto component = components_[i];
    engine.CallHook(*component, &Component::OnChildrenChanged, "OnChildrenChanged");
  }
}

void GameObject::NotifyParentChanged() {
  auto& engine = Engine::Current();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto component = components_[i];
    engine.CallHook(*component, &Component::OnParentChanged, "OnParentChanged");
  }
}

Component& GameObject::AddComponent(std::shared_ptr<Component> component,
                                    const ComponentType& type) {
  Component& added = *component;
  Attach(std::move(component), type);
  return added;
}

void GameObject::Attach(std::shared_ptr<Component> component, const ComponentType& type) {
  if (IsDestroyed()) throw MissingObjectError("can't add a component to destroyed '" + name_ + "'");
  // Sync reads both fields, so they are set first. Only the address of type is kept, so it must
  // outlive the component.
  component->owner_ = this;
  component->type_ = &type;
  if (type.isTransform) {
    ReplaceTransform(std::move(component), type);
    return;
  }
  components_.push_back(component);
  Engine::Current().Sync(*component);
}

void GameObject::ReplaceTransform(std::shared_ptr<Component> transform, const ComponentType& type) {
  auto& old = GetTransform();
  auto& fresh = static_cast<Transform&>(*transform);
  fresh.SetLocalPosition(old.LocalPosition());
  fresh.SetLocalRotation(old.LocalRotation());
  fresh.SetLocalScale(old.LocalScale());
  auto& engine = Engine::Current();
  auto previous = components_.front();
  previous->dying_ = true;
  // Must run while the old transform still has its owner, or Sync would return early and skip
  // OnDisabled. The new one is synced only once it sits in the first slot.
  engine.Sync(*previous);
  components_.front() = transform;
  previous->owner_ = nullptr;
  previous->destroyed_ = true;
  engine.Sync(*transform);
}

}  // namespace qm::engine
